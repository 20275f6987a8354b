#include <gtest/gtest.h>

#include <filesystem>

#include "support/rkTestMount.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;

// A drive unmounted in the middle of the timed phase leaves its mount point showing the folder
// beneath it. The test goes on with the drive it locked (never with that folder), and the drive's
// verdict says it changed: its figures are no longer a drive's that is there.
TEST(rkCliChangedDrive, ADriveUnmountedDuringTheTestIsCaughtAndNothingLandsBeneathIt)
{
    rkTestMount drive("size=3g");
    if (!drive.available()) GTEST_SKIP() << "needs root to mount a file system";
    const std::string root = drive.root();
    rkTestProcess process({KORVEL_STT_BINARY, "throughput", "--drive", root + ",bitrate=32", "--seconds", "4"});
    ASSERT_TRUE(process.waitForOutput("Processing...\n")) << process.out();
    drive.detach();
    EXPECT_EQ(process.wait(), 3) << process.out() << process.err();
    EXPECT_NE(process.out().find("Problem (the drive changed during the test)"), std::string::npos) << process.out();
    EXPECT_TRUE(fs::is_empty(root)) << "nothing was written into the folder beneath the drive";
}

// The same during validation: the step after the change finds it and ends validation before the
// read-test data could go to the folder beneath.
TEST(rkCliChangedDrive, ADriveUnmountedDuringValidationEndsIt)
{
    rkTestMount drive("size=3g");
    if (!drive.available()) GTEST_SKIP() << "needs root to mount a file system";
    const std::string root = drive.root();
    rkTestProcess process(
        {KORVEL_STT_BINARY, "throughput", "--drive", root + ",bitrate=32", "--mode", "read", "--seconds", "2"});
    ASSERT_TRUE(process.waitForOutput("Checking available storage space")) << process.out();
    drive.detach();
    const int exitCode = process.wait();
    // Where validation had already written the read-test data, the end of the test finds the change.
    EXPECT_EQ(exitCode, 3) << process.out() << process.err();
    EXPECT_NE(process.out().find("drive changed during the test"), std::string::npos) << process.out();
    EXPECT_TRUE(fs::is_empty(root)) << "nothing was written into the folder beneath the drive";
}
