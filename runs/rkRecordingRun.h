#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "drives/rkDriveConfig.h"
#include "engine/rkPacedFigures.h"
#include "engine/rkStreamJobs.h"
#include "engine/rkStreamReserve.h"
#include "platform/rkPlatformThread.h"
#include "runs/rkHeadroomSearch.h"
#include "runs/rkRunOutcome.h"
#include "runs/rkRunStopCut.h"

// One recording check over the plan: every camera of each participating drive writes its frames
// at camera pace, served by a few writer threads per drive, and each drive is judged on its
// frames: OK only when none was dropped. The receiver (the command line) owns the timing and calls
// sample and finish.
class rkRecordingRun {
public:
    static constexpr std::uint32_t kWritersPerDrive = 4;
    static constexpr std::uint32_t kMinFps = 1, kMaxFps = 60, kDefaultFps = 25;
    static constexpr std::uint32_t kMinBufferMs = 100, kMaxBufferMs = 60000, kDefaultBufferMs = 2000;
    static constexpr std::uint32_t kMaxPlayback = 16;
    // A playback stream plays a file of at most this many seconds of its camera, over and over.
    static constexpr std::uint32_t kPlaybackFileSeconds = 60;
    // The writers' threads start this long before the first frame is due.
    static constexpr std::chrono::milliseconds kLead{200};

    struct Settings {
        std::uint32_t fps = kDefaultFps;
        std::uint32_t bufferMs = kDefaultBufferMs;
        std::uint32_t seconds = 60;
        // The free space each camera's retention keeps, as the throughput writer's.
        double reserveMB = rkStreamReserve::kMB;
        // Playback streams per drive, each playing a camera's file at camera pace while it records.
        std::uint32_t playback = 0;
    };

    // What the playback streams of one drive saw; a frame is late when read more than one frame
    // period after its due time, or not read by then at all.
    struct Playback {
        std::uint32_t streams = 0;
        std::uint64_t framesDue = 0;
        std::uint64_t framesPlayed = 0;
        std::uint64_t framesLate = 0;
        double latenessP50Ms = 0.0, latenessP99Ms = 0.0, latenessP999Ms = 0.0, latenessMaxMs = 0.0;
        bool ok = true;
        std::string reason;
    };

    // What the headroom search found for one drive, when it ran.
    struct Headroom {
        bool searched = false;
        std::uint32_t stepSeconds = 0;
        rkHeadroomSearch::Result result;
        // "carries 86 cameras at 4096 kbps; plan 64 → 34 % headroom".
        std::string text;
    };

    // One drive's figures, so far or as judged.
    struct Drive {
        int srNo = 0;
        std::string drive;
        std::uint32_t cameras = 0;
        std::uint32_t bitrateKbps = 0;
        double expectedMBps = 0.0;
        std::uint64_t framesDue = 0;
        std::uint64_t framesWritten = 0;
        std::uint64_t framesDropped = 0;
        // Written more than one frame period after their due time.
        std::uint64_t framesLate = 0;
        // Due but still in a buffer when the run ended.
        std::uint64_t framesWaiting = 0;
        double latenessP50Ms = 0.0, latenessP99Ms = 0.0, latenessP999Ms = 0.0, latenessMaxMs = 0.0;
        double longestStallMs = 0.0;
        // When the longest stall began, since the start.
        double longestStallAtMs = 0.0;
        // Bitrate × time against what each camera's files took (records with their headers).
        double expectedBytesPerCamera = 0.0;
        std::uint64_t lowestBytesPerCamera = 0;
        std::uint64_t highestBytesPerCamera = 0;
        // Per second of the run, by due time.
        std::vector<double> worstLatenessMsBySecond;
        std::vector<std::uint32_t> droppedBySecond;
        // The recording's verdict: the frames written.
        bool ok = true;
        std::string reason;
        // A stream had not stopped when the stop's wait ran out: the drive does not answer, and
        // is not asked anything more in this run.
        bool unanswered = false;
        Playback playback;
        Headroom headroom;

        // The drive's word in a table: "OK" only when its recording and its playback both are.
        bool passed() const { return ok && playback.ok; }
    };

    // The plan is borrowed: the receiver keeps it alive and unchanged until the run is destroyed.
    rkRecordingRun(std::span<const rkDriveConfig> drives, Settings settings);
    ~rkRecordingRun();
    rkRecordingRun(const rkRecordingRun&) = delete;
    rkRecordingRun& operator=(const rkRecordingRun&) = delete;

    // With playback, first records each played camera's file (before the timed phase, so that
    // its time is not the run's).
    void start();
    // Every participating drive's figures so far, in plan order, without the per-second series.
    std::vector<Drive> sample() const;
    void showProgress();
    // Ends every drive's writers (a run stopped early ends now, one that ran its time at its end),
    // waits for them against one deadline (brought forward by the stop cut) and judges each drive.
    void finish(bool aborted);
    void setStopTimeout(std::chrono::milliseconds timeout) { stopTimeout_ = timeout; }
    // Asked while finish waits: a Ctrl-C that comes during the wait cuts it short.
    void setStopCut(rkRunStopCut cut) { stopCut_ = std::move(cut); }
    // After finish: what the headroom search found for the drive.
    void noteHeadroom(const std::string& drive, Headroom headroom);
    // After finish: the drive is "Problem" with the reason, whatever its frames.
    void failDrive(const std::string& drive, const std::string& reason);
    // After finish: each drive whose root no longer names the folder that was locked for the check
    // fails with rkThroughputRun::kChangedReason. A drive that failed for a reason of its own other
    // than dropped frames, or that did not answer the stop, is not asked; none is found changed when
    // the drives asked do not all answer within `wait`. The drives found changed, in plan order.
    std::vector<std::string> failChangedDrives(std::chrono::milliseconds wait);

    // "412 frames dropped; longest stall 3.2 s at 00:41".
    static std::string dropReason(std::uint64_t dropped, double longestStallMs, double atMs);
    // "120 of 750 frames late; worst 2.3 s behind".
    static std::string lateReason(std::uint64_t late, std::uint64_t due, double worstMs);

    const Settings& settings() const { return settings_; }
    std::chrono::steady_clock::time_point startedAt() const;
    std::int64_t elapsedMs() const;
    bool isRunning() const { return running_; }
    bool problem() const { return problem_; }
    // Unfinished until finish(); then complete, or aborted when it was stopped before its end.
    const rkRunOutcome& outcome() const { return outcome_; }
    const std::string& statusText() const { return statusText_; }
    const std::string& progress() const { return progressText_; }
    const std::string& resultText() const { return resultText_; }
    const std::vector<Drive>& judged() const { return judged_; }
    // Frames written so far by every writer of the run: while frames are due, a count that stays
    // the same is a drive that does not answer.
    std::uint64_t framesWritten() const;

private:
    struct Writer;
    struct DriveRun;

    Drive figuresOf(const DriveRun& drive, std::int64_t endNs, bool withSeries) const;
    Playback playbackOf(const DriveRun& drive, std::int64_t endNs) const;
    void recordPlaybackFiles(DriveRun& drive, const rkPayload& payload, std::uint32_t payloadSize);
    void startPlayback(DriveRun& drive);

    std::vector<const rkDriveConfig*> drives_;
    Settings settings_;
    std::int64_t startNs_ = 0;
    std::vector<std::unique_ptr<DriveRun>> runs_;
    bool running_ = false;
    bool problem_ = false;
    rkRunOutcome outcome_;
    std::string statusText_, progressText_, resultText_;
    std::vector<Drive> judged_;
    std::chrono::milliseconds stopTimeout_ = rkPlatformThread::kStopTimeout;
    rkRunStopCut stopCut_;
    // What the last finish waited for streams that did not stop: the stop timeout, or what the
    // stop cut left.
    std::chrono::milliseconds stopWaited_ = rkPlatformThread::kStopTimeout;
};
