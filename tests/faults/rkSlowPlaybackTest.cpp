#include <gtest/gtest.h>

#include <thread>

#include "drives/rkDriveConfig.h"
#include "runs/rkRecordingRun.h"
#include "support/rkTestThrottledDrive.h"

// A drive that writes at full speed but reads at a quarter of what two playback streams need: the
// recording keeps every frame while playback falls behind, and each gets its own verdict. The
// blkio throttle tells reads from writes, so the drive is slow for reading only.
TEST(SlowPlayback, PlaybackBelowItsNeedIsAProblemWhileRecordingPasses)
{
    // Two cameras of 1024 kbps: 128 KiB a second each, read back by two streams.
    constexpr std::uint64_t kReadBytesPerSecond = 64 * 1024;
    rkTestThrottledDrive drive(256, 0, kReadBytesPerSecond);
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    std::vector<rkDriveConfig> plan(1);
    plan[0].applySettings(drive.root(), 2, 1024, false);
    rkRecordingRun::Settings settings;
    settings.seconds = 8;
    settings.playback = 2;
    // A drive far smaller than the real reserve.
    settings.reserveMB = 16.0;
    rkRecordingRun run(plan, settings);
    run.start();
    std::this_thread::sleep_until(run.startedAt() + std::chrono::seconds(settings.seconds));
    run.finish(false);

    ASSERT_EQ(run.judged().size(), 1u);
    const rkRecordingRun::Drive& judged = run.judged()[0];
    EXPECT_TRUE(judged.ok) << judged.reason;
    EXPECT_EQ(judged.framesDropped, 0u);
    EXPECT_EQ(judged.framesWritten, 2u * 25 * 8);

    const rkRecordingRun::Playback& playback = judged.playback;
    EXPECT_FALSE(playback.ok);
    EXPECT_EQ(playback.streams, 2u);
    EXPECT_EQ(playback.framesDue, 2u * 25 * 8);
    // At a quarter of the pace, well under half the frames can have been read.
    EXPECT_LT(playback.framesPlayed, playback.framesDue / 2);
    EXPECT_GT(playback.framesLate, playback.framesDue / 2);
    EXPECT_GT(playback.latenessMaxMs, 1000.0);
    EXPECT_EQ(playback.reason.rfind(std::to_string(playback.framesLate) + " of 400 frames late; worst ", 0), 0u)
        << playback.reason;
    EXPECT_TRUE(run.problem());
    EXPECT_EQ(run.resultText(), "Recording problem detected for one or more drives");
}
