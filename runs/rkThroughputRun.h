#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "drives/rkDriveConfig.h"
#include "drives/rkTestSettings.h"
#include "platform/rkPlatformThread.h"
#include "runs/rkRunCameraStreams.h"
#include "runs/rkRunOutcome.h"
#include "runs/rkRunProcessorLimit.h"
#include "runs/rkRunStopCut.h"
#include "runs/rkRunStreams.h"

// One timed throughput test over the plan: starts the streams of every participating drive (in
// use and not ignored), samples their rates into rows, and ends with one verdict. The receiver
// (a dialog or the command line) owns the timers and calls tick and finishTest.
class rkThroughputRun {
public:
    static constexpr int kColumns = 10;
    // Where a row's texts stand: its number and drive, then for each direction the rate expected,
    // the current and average rates and the verdict.
    struct DirectionColumns {
        int expected, current, average, result;
    };
    static constexpr int kSrNoColumn = 0;
    static constexpr int kDriveColumn = 1;
    static constexpr DirectionColumns kWriteColumns{2, 3, 4, 5};
    static constexpr DirectionColumns kReadColumns{6, 7, 8, 9};
    static constexpr std::uint32_t kTickMs = 1000;

    // One direction of one drive, sampled once.
    struct Direction {
        bool measured = false;
        // The rate since the sample before, over the same span of the stream's own time as the
        // average: the first sample's current rate is its average.
        double currentMBps = 0.0;
        double averageMBps = 0.0;
        bool ok = false;
        // The lowest rate of any 10-second span of the timed phase so far; over a shorter phase,
        // the rate of the whole phase.
        double sustainedMBps = 0.0;
        // Why the direction is "Problem", for every report and front end alike: the failure its
        // thread ended on, or else its average short of the need with both figures; empty for OK.
        std::string reason;
        // The reason is a failure of the direction's own (a failed write or read, a drive gone, a
        // reserve it could not keep, a drive changed), which no figure explains.
        bool failed = false;
    };
    struct Row {
        int srNo = 0;
        std::string drive;
        std::uint32_t cameras = 0;
        std::uint32_t bitrateKbps = 0;
        double expectedMBps = 0.0;
        Direction write;
        Direction read;
        std::array<std::string, kColumns> columns;
        // Its streams had not stopped when the stop's wait ran out: the drive does not answer, and
        // is not asked anything more in this run.
        bool unanswered = false;
    };

    static const std::array<const char*, kColumns>& columnHeadings();

    // The plan and the streams are borrowed: the receiver keeps them alive, and the plan unchanged,
    // until the run is destroyed.
    explicit rkThroughputRun(const rkTestSettings& settings, rkRunStreams& streams = rkRunCameraStreams::instance());
    // Stops the streams of a run that was never finished, so no thread outlives the test.
    ~rkThroughputRun();
    rkThroughputRun(const rkThroughputRun&) = delete;
    rkThroughputRun& operator=(const rkThroughputRun&) = delete;

    void start();
    // Samples every participating drive once, in plan order; each sample also extends the
    // history that the sustained rates come from.
    std::vector<Row> sampleRows();
    // Recomputes the progress text from the time since the start.
    void showProgress();
    // Asks every stream to stop, then waits for them against one deadline, so that any number of
    // stalled drives costs one stop timeout; each drive is judged the moment its own streams have
    // ended (or the deadline passed), whatever its place in the plan. Sets the final texts.
    void finishTest(bool aborted);
    // After finishTest(true): the whole seconds the timed phase had run when it was stopped.
    std::optional<std::uint32_t> stoppedAfterSeconds() const { return stoppedAfterSeconds_; }
    // How long finishTest waits for streams that do not stop: shorter when the user asked to stop
    // at once.
    void setStopTimeout(std::chrono::milliseconds timeout) { stopTimeout_ = timeout; }
    // Asked while finishTest waits: a Ctrl-C that comes during the wait cuts it short.
    void setStopCut(rkRunStopCut cut) { stopCut_ = std::move(cut); }
    // After finishTest: every measured direction of the drive is "Problem" with the reason,
    // whatever its figures (a drive found changed when the test ended).
    void failDrive(const std::string& drive, const std::string& reason);
    static constexpr const char* kChangedReason = "the drive changed during the test";
    // After finishTest: each drive whose root no longer names the folder that was locked for the
    // test (unmounted, or another drive mounted in its place) fails with kChangedReason, whoever
    // holds the locks. A drive that failed for a reason of its own is not asked again, and drives
    // that do not all answer within a stop timeout (or what the stop cut leaves) are left as they
    // were judged. The drives found changed, in plan order.
    std::vector<std::string> failChangedDrives();
    // The span the sustained rate is the lowest rate over.
    static constexpr std::int64_t kSustainedSpanMs = 10000;
    // The lowest rate over any span of at least spanMs between two points of a series of
    // (milliseconds since the start, MB moved since the start); over a shorter series, the rate
    // of the whole of it.
    struct Point {
        std::int64_t ms;
        double mb;
    };
    static double lowestSpanRate(const std::vector<Point>& series, std::int64_t spanMs);

    // "%d%% complete. (%.3d seconds remaining)" of a test lasting totalSeconds, neither figure
    // clamped.
    static std::string progressText(std::int32_t elapsedMs, std::uint32_t totalSeconds);
    static bool participates(const rkDriveConfig& config);
    // A direction is sufficient when its average reaches the expectation; figures that cannot be
    // compared are not.
    static bool isSufficient(double expectedMBps, double averageMBps) { return expectedMBps <= averageMBps; }
    // The reason of a direction judged "Problem" for its average alone, in the figures the rows
    // show: "average 7.802 MB/s below the 8.800 MB/s needed".
    static std::string shortfallReason(double expectedMBps, double averageMBps);
    // The verdict of one direction from its figures and its own failure (empty for none): OK, or
    // "Problem" with the failure, or with the shortfall when there is none.
    static void judge(Direction& direction, double expectedMBps, std::string failure);
    // A direction judged a problem for no failure of its own, on a drive the processor held back,
    // adds that to its reason instead of blaming the drive.
    static void putDownToProcessor(Direction& direction, bool processorLimited);

    bool isRunning() const { return running_; }
    // When start() began the timed phase, on the monotonic clock the run measures with.
    std::chrono::steady_clock::time_point startedAt() const { return startedAt_; }
    // Milliseconds since start() on that clock.
    std::int64_t elapsedMs() const;
    // Unfinished until finishTest has judged every drive; then complete, or aborted when it was
    // stopped before its end.
    const rkRunOutcome& outcome() const { return outcome_; }
    // Once judged, sufficient only when every measured direction of every drive was OK (failDrive
    // may still make it insufficient); neither before.
    bool sufficient() const { return outcome_.ended() && !insufficient_; }
    bool insufficient() const { return outcome_.ended() && insufficient_; }
    std::uint32_t minutes() const { return settings_.minutes; }
    rkTestMode mode() const { return settings_.mode; }
    // The timed phase lasts the minutes unless a shorter check was asked for (command line).
    void setDurationSeconds(std::uint32_t seconds) { durationSeconds_ = seconds; }
    std::uint32_t durationMs() const { return durationSeconds_ * 1000; }
    const std::string& statusText() const { return statusText_; }
    const std::string& progress() const { return progressText_; }
    // The outcome in words; empty while it is unfinished.
    std::string resultText() const;
    // The averages each measured direction had when its drive was judged.
    const std::vector<Row>& judgedRows() const { return judged_; }

private:
    // What one direction has moved, on its stream's own clock since the stream began to measure:
    // the points the current and sustained rates come from.
    struct Series {
        std::int64_t startMs = 0;
        std::vector<Point> points{{0, 0.0}};
        double currentMBps = 0.0;
    };
    struct History {
        Series write;
        Series read;
    };
    // Judging takes each direction's figures up to its own thread's stop; sampling, up to now.
    Row sampleRow(const rkDriveConfig& config, int srNo, History& history, bool judging = false) const;
    template <typename Visit>
    void forEachParticipant(Visit visit) const;

    rkTestSettings settings_;
    rkRunStreams* streams_;
    std::uint32_t durationSeconds_;
    std::optional<std::uint32_t> stoppedAfterSeconds_;
    bool running_ = false;
    rkRunOutcome outcome_;
    bool insufficient_ = false;
    std::chrono::steady_clock::time_point startedAt_{};
    // One per participating drive, in plan order.
    std::vector<History> histories_;
    std::string statusText_;
    std::string progressText_;
    std::vector<Row> judged_;
    std::chrono::milliseconds stopTimeout_ = rkPlatformThread::kStopTimeout;
    rkRunStopCut stopCut_;
    rkRunProcessorLimit processorLimit_;
};
