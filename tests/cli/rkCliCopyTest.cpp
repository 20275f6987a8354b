#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/rkTestFolder.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;

TEST(rkCliCopy, CopiesAFewMegabytesAndShowsTimeAndRate)
{
    rkTestFolder source, destination;
    const rkCliResult result =
        runCli({"copy", "--source", source.path().string(), "--destination", destination.path().string(), "--size-mb", "3"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(fs::file_size(source.path() / "KorvelRecordingTest/sourceFile.vft"), 3u << 20);
    EXPECT_EQ(fs::file_size(destination.path() / "KorvelRecordingTest/destFile.vft"), 3u << 20);
    for (const char* line : {"Processing for File Copy test. Please wait...", "Checking source Drive",
                             "Checking destination Drive", "Creating source file (this may take several seconds)...",
                             "Test finished", "Results"})
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
    EXPECT_TRUE(std::regex_search(result.out, std::regex(R"(\nFile copy time = -?\d+ Milli-seconds\n)"))) << result.out;
    EXPECT_TRUE(std::regex_search(result.out, std::regex(R"(\nData transfer rate = \d+\.\d{3} MB / s\n)"))) << result.out;
    EXPECT_TRUE(std::regex_search(result.out, std::regex(R"(Start time - \d\d/\d\d/\d{4} \d\d:\d\d:\d\d, End time - )")));
}

TEST(rkCliCopy, AFailedCopyEndsWithTheRetryLineAndExitOne)
{
    rkTestFolder source, destination;
    writeWholeFile(source.path() / "KorvelRecordingTest", "a file where the folder belongs");
    const rkCliResult result =
        runCli({"copy", "--source", source.path().string(), "--destination", destination.path().string(), "--size-mb", "1"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("Error - Unable to create source directory"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Unable to copy the file. Please try again"), std::string::npos) << result.out;
    EXPECT_FALSE(fs::exists(destination.path() / "KorvelRecordingTest/destFile.vft"));
}
