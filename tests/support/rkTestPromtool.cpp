/*
 * Writes the text into a temporary folder, feeds it to promtool through the shell and expects exit
 * status 0, quoting promtool's own words on failure.
 */
#include "support/rkTestPromtool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/rkTestFolder.h"

void expectPromtoolAccepts(const std::string& text)
{
    if (std::system("promtool --version >/dev/null 2>&1") != 0) return;
    rkTestFolder folder;
    const std::filesystem::path metrics = folder.path() / "korvel.prom";
    const std::filesystem::path output = folder.path() / "promtool.txt";
    writeWholeFile(metrics, text);
    // The 2>&1 comes after the file redirection, so both streams land in that file.
    const std::string command = "promtool check metrics < '" + metrics.string() + "' > '" + output.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::vector<std::uint8_t> said = readWholeFile(output);
    EXPECT_EQ(status, 0) << text << "\n" << std::string(said.begin(), said.end());
}
