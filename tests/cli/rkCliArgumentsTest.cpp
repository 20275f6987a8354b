#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "support/rkTestFolder.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;

namespace {

std::size_t lineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

// Every mistake gives one line naming what is wrong, exit code 2, and touches no drive.
TEST(rkCliArguments, BadArgumentsAreOneLineAndExitTwo)
{
    rkTestFolder drive;
    const std::string d = drive.path().string();
    struct Case {
        std::vector<std::string> arguments;
        const char* mentions;
    };
    const Case cases[] = {
        {{}, "subcommand"},
        {{"nonsense"}, "subcommand"},
        {{"throughput"}, "--drive"},
        {{"throughput", "--drive", d, "--bogus"}, "--bogus"},
        {{"throughput", "--drive", d, "--minutes", "3"}, "--minutes"},
        {{"throughput", "--drive", d, "--minutes", "x"}, "--minutes"},
        {{"throughput", "--drive", d, "--mode", "fast"}, "--mode"},
        {{"throughput", "--drive", d, "--seconds", "0"}, "--seconds"},
        {{"throughput", "--drive", d, "--seconds", "3601"}, "--seconds"},
        {{"throughput", "--drive", d + ",cameras=0"}, "Enter an integer between 1 and 9999."},
        {{"throughput", "--drive", d + ",cameras=10000"}, "Enter an integer between 1 and 9999."},
        {{"throughput", "--drive", d + ",cameras=-1"}, "Enter a positive integer."},
        {{"throughput", "--drive", d + ",cameras=99999999999999999999"}, "Enter a positive integer."},
        {{"throughput", "--drive", d + ",bitrate=31"}, "Enter an integer between 32 and 102400."},
        {{"throughput", "--drive", d + ",bitrate=102401"}, "Enter an integer between 32 and 102400."},
        {{"throughput", "--drive", d + ",bitrate="}, "Enter a positive integer."},
        {{"throughput", "--drive", d + ",speed=9"}, "speed=9"},
        {{"throughput", "--drive", d + ",ignore,ignore"}, "ignore"},
        {{"throughput", "--drive", d + ",cameras=2,cameras=3"}, "cameras=3"},
        {{"throughput", "--drive", d + "/missing"}, "no such folder"},
        {{"throughput", "--drive", ""}, "no such folder"},
        {{"throughput", "--drive", d, "--drive", d + "/"}, "The drive configuration already exists. Please select another drive"},
        {{"throughput", "--drive", d, "--drive", d + "/./"}, "The drive configuration already exists. Please select another drive"},
        {{"copy", "--source", d}, "--destination"},
        {{"copy", "--source", d, "--destination", d + "/missing"}, "no such folder"},
        {{"copy", "--source", d, "--destination", d, "--size-mb", "0"}, "Enter an integer between 1 and 65000."},
        {{"copy", "--source", d, "--destination", d, "--size-mb", "65001"}, "Enter an integer between 1 and 65000."},
        {{"copy", "--source", d, "--destination", d, "--size-mb", "1.5"}, "Enter a positive integer."},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.arguments) shown += a + " ";
        const rkCliResult result = runCli(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << shown << "\n" << result.err;
        EXPECT_EQ(lineCount(result.err), 1u) << shown << "\n" << result.err;
        EXPECT_NE(result.err.find(c.mentions), std::string::npos) << shown << "\n" << result.err;
        EXPECT_TRUE(result.out.empty()) << shown << "\n" << result.out;
        EXPECT_TRUE(fs::is_empty(drive.path())) << shown << ": nothing is written";
    }
}

TEST(rkCliArguments, HelpAndVersionSucceed)
{
    const rkCliResult version = runCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.out.find("korvel-stt 1."), std::string::npos);
    const rkCliResult help = runCli({"throughput", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--drive"), std::string::npos);
}

TEST(rkCliArguments, DrivesListsRootsWithTypeAndFreeSpace)
{
    const rkCliResult result = runCli({"drives"});
    EXPECT_EQ(result.exitCode, 0);
    std::istringstream lines(result.out);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_TRUE(std::regex_match(line, std::regex(R"(/.*/?\t(fixed|remote)\t\d+\.\d{3} MB)"))) << line;
    }
    EXPECT_GT(count, 0) << "this machine has at least its root file system";
}
