/*
 * Runs the command line inside the test process and checks its usage errors. runCliInProcess hands
 * rkCliMain two files in a temporary folder and reads them back once closed; expectUsageErrors
 * runs each case through it and tests the exit code, the streams and the folders.
 */
#include "rkCliInProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cli/rkCliMain.h"
#include "support/rkTestFolder.h"

namespace {

std::string wholeText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

rkCliResult runCliInProcess(const std::vector<std::string>& arguments)
{
    rkTestFolder streams;
    const std::filesystem::path outPath = streams.path() / "out", errPath = streams.path() / "err";
    std::FILE* out = std::fopen(outPath.string().c_str(), "wb");
    std::FILE* err = std::fopen(errPath.string().c_str(), "wb");
    int exitCode = -1;
    if (out && err) exitCode = rkCliMain(arguments, out, err);
    // Closing flushes what is still buffered, so it must come before the files are read, and
    // before the throw, so that a stream whose partner failed to open is closed too.
    for (std::FILE* stream : {out, err})
        if (stream) std::fclose(stream);
    if (exitCode < 0) throw std::runtime_error("cannot create the files that catch the output");
    return {exitCode, wholeText(outPath), wholeText(errPath)};
}

void expectUsageErrors(const std::vector<rkCliUsageCase>& cases, const std::vector<std::filesystem::path>& untouched)
{
    for (const rkCliUsageCase& c : cases) {
        std::string shown;
        for (const auto& a : c.arguments) shown += a + " ";
        const rkCliResult result = runCliInProcess(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << shown << "\n" << result.err;
        // The newline count is what proves a single, finished line.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << shown << "\n" << result.err;
        EXPECT_EQ(result.err.rfind("korvel-stt: ", 0), 0u) << shown << "\n" << result.err;
        EXPECT_NE(result.err.find(c.mentions), std::string::npos) << shown << "\n" << result.err;
        EXPECT_TRUE(result.out.empty()) << shown << "\n" << result.out;
        for (const auto& folder : untouched)
            EXPECT_TRUE(std::filesystem::is_empty(folder)) << shown << ": nothing is written in " << folder;
    }
}
