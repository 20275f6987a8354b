#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/rkTestFolder.h"
#include "support/rkTestMount.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;

TEST(rkCliCopy, CopiesAFewMegabytesAndShowsTimeAndRate)
{
    rkTestFolder source, destination;
    const rkCliResult result = runCli(
        {"copy", "--source", source.path().string(), "--destination", destination.path().string(), "--size-mb", "3"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(fs::file_size(source.path() / "KorvelRecordingTest/sourceFile.vft"), 3u << 20);
    EXPECT_EQ(fs::file_size(destination.path() / "KorvelRecordingTest/destFile.vft"), 3u << 20);
    for (const char* line :
         {"Processing for File Copy test. Please wait...", "Checking source Drive", "Checking destination Drive",
          "Creating source file (this may take several seconds)...", "Test finished", "Results"})
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
    EXPECT_TRUE(std::regex_search(result.out, std::regex(R"(\nFile copy time = -?\d+ Milli-seconds\n)"))) << result.out;
    EXPECT_TRUE(std::regex_search(result.out, std::regex(R"(\nData transfer rate = \d+\.\d{3} MB / s\n)")))
        << result.out;
    EXPECT_TRUE(
        std::regex_search(result.out, std::regex(R"(Start time - \d\d/\d\d/\d{4} \d\d:\d\d:\d\d, End time - )")));
}

TEST(rkCliCopy, AFailedCopyEndsWithTheRetryLineAndExitOne)
{
    rkTestFolder source, destination;
    writeWholeFile(source.path() / "KorvelRecordingTest", "a file where the folder belongs");
    const rkCliResult result = runCli(
        {"copy", "--source", source.path().string(), "--destination", destination.path().string(), "--size-mb", "1"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("Error - Unable to create source directory"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Unable to copy the file. Please try again"), std::string::npos) << result.out;
    EXPECT_FALSE(fs::exists(destination.path() / "KorvelRecordingTest/destFile.vft"));
}

// No source file and then no destination folder: both failures are shown, in the order the worker
// sends them, and the closing line comes last.
TEST(rkCliCopy, EveryFailureIsShownInOrder)
{
    rkTestMount destination("size=4g", /*readOnly*/ true);
    if (!destination.available()) GTEST_SKIP() << "needs root to mount a read-only file system";
    rkTestFolder source;
    // A folder where the source file belongs cannot be opened as a file.
    fs::create_directories(source.path() / "KorvelRecordingTest/sourceFile.vft/inside");
    const rkCliResult result =
        runCli({"copy", "--source", source.path().string(), "--destination", destination.root(), "--size-mb", "1"});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    const std::size_t sourceFile = result.out.find("Error - Unable to create source file\n");
    const std::size_t destinationFolder = result.out.find("Error - Unable to create destination directory\n");
    const std::size_t retry = result.out.find("Unable to copy the file. Please try again\n");
    ASSERT_NE(sourceFile, std::string::npos) << result.out;
    ASSERT_NE(destinationFolder, std::string::npos) << result.out;
    EXPECT_LT(sourceFile, destinationFolder) << result.out;
    EXPECT_LT(destinationFolder, retry) << result.out;
    EXPECT_EQ(result.out.find("Unable to copy the file"), retry) << "the closing line once\n" << result.out;
}

// Within one file system the source file and its copy share the free space: it must hold twice
// the file plus the reserve. Across two, each holds one file plus the reserve.
TEST(rkCliCopy, ACopyWithinOneFileSystemNeedsRoomForBothFiles)
{
    // 2100 MB: room for 40 MB + 2048 MB, not for 2 x 40 MB + 2048 MB; tmpfs takes memory only
    // for what is written.
    rkTestMount first("size=2100m"), second("size=2100m");
    if (!first.available() || !second.available()) GTEST_SKIP() << "needs root to mount file systems of a known size";
    const std::string a = first.root() + "a", b = first.root() + "b", other = second.root() + "c";
    for (const auto& folder : {a, b, other}) fs::create_directory(folder);
    struct Case {
        std::string source, destination, sizeMB;
        int exitCode;
    };
    const Case cases[] = {
        {a, b, "40", 1},      // one file system: 2128 MB needed
        {a, b, "26", 0},      // one file system: 2100 MB needed, exactly there
        {a, other, "40", 0},  // two: 2088 MB each
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.destination + ", " + c.sizeMB + " MB");
        const rkCliResult result =
            runCli({"copy", "--source", c.source, "--destination", c.destination, "--size-mb", c.sizeMB});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
        if (c.exitCode != 0) {
            EXPECT_NE(result.out.find("Insufficient disk space on source Drive"), std::string::npos) << result.out;
            EXPECT_FALSE(fs::exists(c.source + "/KorvelRecordingTest/sourceFile.vft")) << "nothing is written";
        }
        for (const auto& folder : {a, b, other}) fs::remove_all(folder + "/KorvelRecordingTest");
    }
}

// One folder under two spellings is one drive: the copy holds it once, never refuses itself as
// "in use by another test".
TEST(rkCliCopy, OneFolderUnderTwoSpellingsIsOneDrive)
{
    rkTestFolder drive;
    const std::string root = drive.path().string();
    for (const std::string& destination : {root, root + "/./"}) {
        const rkCliResult result = runCli({"copy", "--source", root, "--destination", destination, "--size-mb", "1"});
        EXPECT_EQ(result.exitCode, 0) << destination << "\n" << result.out << result.err;
        EXPECT_EQ(result.out.find("in use"), std::string::npos) << destination << "\n" << result.out;
        EXPECT_EQ(fs::file_size(drive.path() / "KorvelRecordingTest/destFile.vft"), 1u << 20) << destination;
    }
}
