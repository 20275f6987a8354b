#include "drives/rkDriveFill.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/rkTestFolder.h"
#include "support/rkTestLink.h"

namespace fs = std::filesystem;

namespace {
constexpr std::uint64_t kMB = 1048576;
}

TEST(rkDriveFill, PlaceholdersTakeTheDriveToItsPercentageAndLeaveWhatTheTestNeeds)
{
    struct Case {
        std::uint64_t total, unused, free, keepFree;
        std::uint32_t percent;
        std::uint64_t expected;
    };
    const Case cases[] = {
        // An empty 10000 MB drive to 60 %: 6000 MB.
        {10000 * kMB, 10000 * kMB, 10000 * kMB, 2100 * kMB, 60, 6000 * kMB},
        // Space kept back for the system counts as unused: the same drive with 500 MB of it.
        {10000 * kMB, 10000 * kMB, 9500 * kMB, 2100 * kMB, 60, 6000 * kMB},
        // 2500 MB already used: the placeholders make up the rest.
        {10000 * kMB, 7500 * kMB, 7500 * kMB, 2100 * kMB, 60, 3500 * kMB},
        // Already fuller than asked: nothing.
        {10000 * kMB, 3000 * kMB, 3000 * kMB, 2100 * kMB, 60, 0},
        // The test's data and the reserve come first: 99 % of this drive would leave too little.
        {10000 * kMB, 10000 * kMB, 10000 * kMB, 2100 * kMB, 99, 7900 * kMB},
        {10000 * kMB, 10000 * kMB, 2000 * kMB, 2100 * kMB, 60, 0},
        // Whole MB only.
        {10000 * kMB + 999, 10000 * kMB + 999, 10000 * kMB + 999, 0, 50, 5000 * kMB},
        {0, 0, 0, 0, 50, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rkDriveFill::placeholderBytes(c.total, c.unused, c.free, c.keepFree, c.percent), c.expected)
            << c.total << " " << c.unused << " " << c.free << " " << c.keepFree << " " << c.percent;
}

// The placeholders' folder swapped for a link to a folder outside: the removal takes the link,
// never what it points to.
TEST(rkDriveFill, RemovalNeverFollowsALinkOutOfTheTestData)
{
    if (!linksCanBeMade()) GTEST_SKIP() << kNoLinks;
    rkTestFolder drive, outside;
    writeWholeFile(outside.path() / "keep.bin", "precious");
    fs::create_directory(drive.path() / "KorvelRecordingTest");
    fs::create_directory_symlink(outside.path(), drive.path() / "KorvelRecordingTest" / "Placeholders");
    EXPECT_TRUE(rkDriveFill::remove(drive.root()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(drive.path() / "KorvelRecordingTest" / "Placeholders")));
    EXPECT_TRUE(fs::exists(outside.path() / "keep.bin"));

    // A test-data folder that is itself a link is not entered at all.
    fs::remove(drive.path() / "KorvelRecordingTest");
    fs::create_directory(outside.path() / "Placeholders");
    writeWholeFile(outside.path() / "Placeholders" / "fill_00000.bin", "precious");
    fs::create_directory_symlink(outside.path(), drive.path() / "KorvelRecordingTest");
    rkDriveFill::remove(drive.root());
    EXPECT_TRUE(fs::exists(outside.path() / "Placeholders" / "fill_00000.bin"));
}

// Placeholders and odd names beside them: only the placeholders' folder goes, with what is in it.
TEST(rkDriveFill, RemovalTakesOnlyThePlaceholdersFolder)
{
    rkTestFolder drive;
    const fs::path placeholders = drive.path() / "KorvelRecordingTest" / "Placeholders";
    fs::create_directories(placeholders);
    writeWholeFile(placeholders / "fill_00000.bin", "x");
#if defined(_WIN32)
    writeWholeFile(placeholders / "odd name .bin", "x");
#else
    writeWholeFile(placeholders / "odd\tname\\\n", "x");
#endif
    writeWholeFile(drive.path() / "KorvelRecordingTest" / "other.vit", "x");
    EXPECT_TRUE(rkDriveFill::remove(drive.root()));
    EXPECT_FALSE(fs::exists(placeholders));
    EXPECT_TRUE(fs::exists(drive.path() / "KorvelRecordingTest" / "other.vit"));
}
