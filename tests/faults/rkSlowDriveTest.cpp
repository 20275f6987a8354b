#include <gtest/gtest.h>

#include <thread>

#include "drives/rkTestMode.h"
#include "engine/rkCameraStream.h"
#include "runs/rkThroughputRun.h"
#include "support/rkTestThrottledDrive.h"

// On a drive that takes 2 MB a second, the rates count only what has reached it: what the
// write-behind still holds in memory is not yet written, so no second, the first least of all,
// shows more than the drive takes, and the first second's current rate is its average. The data
// counts as it arrives, not in lumps of several megabytes with empty seconds between them.
TEST(SlowDrive, NoSecondCountsMoreThanHasReachedTheDrive)
{
    rkTestThrottledDrive drive(256, 2 << 20);
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    std::vector<rkDriveConfig> plan(1);
    plan[0].applySettings(drive.root(), 2, 8192, false);
    // A drive far smaller than the real reserve.
    plan[0].writer(0)->setReserveMB(16.0, 4.0);
    rkThroughputRun run(rkTestSettings{plan, 1, rkTestMode::write});
    run.start();
    std::vector<rkThroughputRun::Row> samples;
    for (int second = 1; second <= 6; ++second) {
        std::this_thread::sleep_until(run.startedAt() + std::chrono::seconds(second));
        samples.push_back(run.sampleRows().at(0));
        // Read after the sample: the kernel's count can only have grown since.
        const double countedBytes = plan[0].writer(0)->writtenGB() * 1024.0 * 1048576.0;
        EXPECT_LE(countedBytes, static_cast<double>(drive.writtenBytes())) << "second " << second;
    }
    run.finishTest(false);
    const rkThroughputRun::Row& judged = run.judgedRows().at(0);
    ASSERT_EQ(judged.write.reason.rfind("average ", 0), 0u) << judged.write.reason;

    EXPECT_EQ(samples[0].write.currentMBps, samples[0].write.averageMBps);
    // The kernel's throttle keeps to its budget over a slice of a tenth of a second; a second
    // may see a little more than its share.
    const double ceiling = drive.rateMBps() * 1.1;
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_LE(samples[i].write.averageMBps, ceiling) << "second " << i + 1;
    EXPECT_LE(judged.write.averageMBps, ceiling);
    EXPECT_GT(judged.write.averageMBps, 0.0) << "the drive took data";
    // The file system's own journal may take the drive for a moment; counted in lumps of a chunk,
    // every other second would be empty.
    int emptySeconds = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i].write.currentMBps == 0.0) ++emptySeconds;
    EXPECT_LE(emptySeconds, 1) << "seconds after the first that counted nothing";
}
