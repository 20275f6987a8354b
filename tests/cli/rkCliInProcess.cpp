#include "rkCliInProcess.h"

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
    for (std::FILE* stream : {out, err})
        if (stream) std::fclose(stream);
    if (exitCode < 0) throw std::runtime_error("cannot create the files that catch the output");
    return {exitCode, wholeText(outPath), wholeText(errPath)};
}
