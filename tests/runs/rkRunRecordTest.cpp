/*
 * Checks what a run record keeps: the configured drives with their volume and free space, and a
 * sample per drive for each second, up to the one that finishing the run adds.
 */
#include "runs/rkRunRecord.h"

#include <gtest/gtest.h>

#include "drives/rkTestMode.h"
#include "support/rkTestFolder.h"

TEST(rkRunRecord, ThePlanHoldsEveryConfiguredDriveWithItsVolumeAndFreeSpace)
{
    // gone exists itself, but the missing/ folder named below is not made in it, so that path has
    // no volume to look up.
    rkTestFolder a, b, gone;
    std::vector<rkDriveConfig> plan(4);
    plan[0].applySettings(a.root(), 3, 2048, false);
    plan[1].applySettings(b.root(), 1, 32, /*ignored*/ true);
    plan[2].applySettings(a.root() + "removed/", 1, 32, false);
    plan[2].markFree();
    plan[3].applySettings(gone.root() + "missing/", 2, 64, false);
    rkRunRecord record(rkTestMode::write, 1, 60);
    record.notePlan(plan);

    // The freed slot is left out and the next one moves up, so noted[2] is plan[3].
    const auto& noted = record.plan();
    ASSERT_EQ(noted.size(), 3u) << "a slot removed from the plan is not noted";
    EXPECT_EQ(noted[0].drive, a.root());
    EXPECT_EQ(noted[0].cameras, 3u);
    EXPECT_EQ(noted[0].bitrateKbps, 2048u);
    EXPECT_FALSE(noted[0].ignored);
    EXPECT_GT(noted[0].expectedMBps, 0.0);
    EXPECT_NE(noted[0].volume.fileSystem, "unknown");
    EXPECT_GT(noted[0].freeMB, 0.0);
    EXPECT_TRUE(noted[1].ignored) << "an ignored drive belongs to the plan";
    EXPECT_NE(noted[1].volume.fileSystem, "unknown");
    EXPECT_EQ(noted[2].drive, gone.root() + "missing/");
    EXPECT_EQ(noted[2].volume.fileSystem, "unknown") << "a drive that is not there tells nothing";
    EXPECT_EQ(noted[2].freeMB, 0.0);
}

TEST(rkRunRecord, TheJudgedRowsAreEachDrivesLastSecond)
{
    rkRunRecord record(rkTestMode::write, 1, 3);
    rkThroughputRun::Row row;
    row.drive = "/mnt/video1/";
    for (const double rate : {10.0, 20.0}) {
        row.write = {true, rate, rate / 2, true, 0.0, ""};
        record.addSamples({row});
    }
    row.write = {true, 30.0, 20.0, false, 15.0, "Write error"};
    // The last row comes in here, not through addSamples(), and becomes the third sample, for
    // second 3.
    record.finishRun({row}, "Processing Complete", "100% complete.",
                     "Insufficient throughput detected for one or more drives");

    const auto& samples = record.samplesOf("/mnt/video1/");
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[2].second, 3u);
    EXPECT_EQ(samples[2].write.currentMBps, 30.0);
    EXPECT_EQ(samples[2].write.reason, "Write error");
    // The outcome tells how the run ended, not whether the drives were fast enough, so it is
    // complete although the last row is a problem.
    EXPECT_EQ(record.outcome(), rkRunOutcome::complete());
    EXPECT_TRUE(record.samplesOf("/mnt/other/").empty());
}
