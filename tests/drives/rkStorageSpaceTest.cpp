/*
 * Checks the space rules for a drive: the expected throughput, the space each test mode requires,
 * the treatment of a missing drive, and the removal of test data. The space check returns 1 or -1
 * and hands back required and available through references, which the tests preset to -1 so that a
 * value left unset is noticed.
 */
#include "drives/rkStorageSpace.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "drives/rkDriveConfig.h"
#include "drives/rkTestMode.h"
#include "support/rkTestFolder.h"

namespace fs = std::filesystem;

namespace {

// Goes through applySettings, so each configuration is filled in the same way; a missing drive is
// not ignored unless a test asks for it.
rkDriveConfig drive(const std::string& root, std::uint32_t cameras, std::uint32_t kbps, bool ignore = false)
{
    rkDriveConfig config;
    config.applySettings(root, cameras, kbps, ignore);
    return config;
}

}  // namespace

TEST(rkStorageSpace, ExpectedThroughputUsesTheSinglePrecisionFactor)
{
    // 4096 / 1024 × 10 cameras × 1.1 / 8 gives 5.5, and the tail comes from 1.1 held in single
    // precision.
    EXPECT_DOUBLE_EQ(rkStorageSpace::expectedThroughputMBps(drive("/", 10, 4096)), 5.50000011920929);
    EXPECT_EQ(rkStorageSpace::expectedThroughputMBps(drive("/", 1, 32)),
              32 * 0.0009765625 * 1 * 1.10000002384185791015625 * 0.125);
    // Guards against a double 1.1, which would change the last digits.
    EXPECT_NE(rkStorageSpace::expectedThroughputMBps(drive("/", 1, 32)), 32 * 0.0009765625 * 1.1 * 0.125);
}

TEST(rkStorageSpace, RequiredSpaceOfTheWorkedExample)
{
    rkTestFolder folder;
    const rkDriveConfig config = drive(folder.root(), 10, 4096);
    struct Case {
        rkTestMode mode;
        double required;
    };
    // Above the 2048 reserve, writing needs 5 × 60 s × 5.5 = 1650, reading 60 s × 5.5 = 330, and
    // both together their sum, 1980.
    const Case cases[] = {
        {rkTestMode::write, 3698.0000358}, {rkTestMode::read, 2378.0000072}, {rkTestMode::writeAndRead, 4028.0000429}};
    for (const auto& c : cases) {
        double required = -1, available = -1;
        const int result = rkStorageSpace::checkStorageSpace(config, 5, c.mode, required, available);
        EXPECT_NEAR(required, c.required, 1e-7) << static_cast<int>(c.mode);
        EXPECT_GT(available, 0.0);
        // Free space differs between machines, so the expected result is worked out from the
        // reported figure.
        EXPECT_EQ(result, available < required ? -1 : 1);
    }
}

TEST(rkStorageSpace, NoCamerasOrNoBitrateNeedExactlyTheReserve)
{
    rkTestFolder folder;
    for (const auto& config : {drive(folder.root(), 0, 4096), drive(folder.root(), 3, 0)}) {
        double required = -1, available = -1;
        rkStorageSpace::checkStorageSpace(config, 60, rkTestMode::write, required, available);
        EXPECT_EQ(required, 2048.0);
    }
}

TEST(rkStorageSpace, AMissingDriveHasNothingAvailableAndPassesOnlyWhenIgnored)
{
    struct Case {
        bool ignore;
        int result;
        double required;
    };
    // At 32 kbps five minutes add about 1.29 to the reserve. A missing drive still has its need
    // worked out and fails; an ignored one needs 0 and passes.
    for (const Case c : {Case{false, -1, 2048.0 + 5 * 60 * 0.00429687510244548}, Case{true, 1, 0.0}}) {
        double required = -1, available = -1;
        const rkDriveConfig config = drive("/no/such/drive/", 1, 32, c.ignore);
        EXPECT_EQ(rkStorageSpace::checkStorageSpace(config, 5, rkTestMode::write, required, available), c.result);
        EXPECT_EQ(available, 0.0);
        EXPECT_NEAR(required, c.required, 1e-6);
    }
}

TEST(rkStorageSpace, RemovesOnlyTheTestDataOfItsOwnDrive)
{
    rkTestFolder first;
    rkTestFolder second;
    // Both drives get the same layout, so a removal that reached the wrong one would show.
    for (const auto* folder : {&first, &second}) {
        fs::create_directories(folder->path() / "KorvelRecordingTest/VideoStreams2Write/VC_Cam000_TestW");
        writeWholeFile(folder->path() / "KorvelRecordingTest/sourceFile.vft", "x");
    }
    writeWholeFile(first.path() / "keep.txt", "user data");

    EXPECT_EQ(rkStorageSpace::removeTestData(drive(first.root(), 1, 32)), 1);
    EXPECT_FALSE(fs::exists(first.path() / "KorvelRecordingTest"));
    EXPECT_TRUE(fs::exists(first.path() / "keep.txt"));
    EXPECT_TRUE(fs::exists(second.path() / "KorvelRecordingTest/sourceFile.vft"));
}
