#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/rkTestFrozenDrive.h"
#include "support/rkTestProcess.h"

// A loop device answers no SMART query (and smartctl may not be installed at all): the drive has
// no health data, which is never an error, and the run goes on to its own verdict.
TEST(rkCliHealth, ALoopDriveHasNoHealthDataAndPasses)
{
    // Room for the 2048 MB reserve the space check keeps.
    rkTestFrozenDrive drive(3072);
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    for (const char* command : {"throughput", "record"}) {
        SCOPED_TRACE(command);
        const rkCliResult result =
            runCli({command, "--drive", drive.root() + ",bitrate=32", "--seconds", "1", "--json", "-"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.err.find("Health of " + drive.root() + ": no health data\n"), std::string::npos) << result.err;
        const nlohmann::json report = nlohmann::json::parse(result.out);
        ASSERT_EQ(report["health"].size(), 1u);
        EXPECT_EQ(report["health"][0]["drive"], drive.root());
        EXPECT_EQ(report["health"][0]["summary"], "no health data");
        ASSERT_EQ(report["health"][0]["disks"].size(), 1u);
        EXPECT_EQ(report["health"][0]["disks"][0]["verdict"], "no health data");
    }
    const rkCliResult listed = runCli({"drives"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_NE(listed.out.find("\tno health data\n"), std::string::npos) << listed.out;
}
