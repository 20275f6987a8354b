#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "drives/rkDriveHealth.h"
#include "drives/rkRetentionFigures.h"
#include "drives/rkTestMode.h"
#include "platform/rkPlatformClock.h"
#include "platform/rkPlatformVolume.h"
#include "runs/rkRunOutcome.h"
#include "runs/rkThroughputRun.h"

class rkDriveConfig;
class rkRecordingRun;

// Everything the reports tell of one throughput test, gathered while it runs: the machine, the
// plan and its volumes, the validation figures, each drive's per-second samples and the verdicts
// at the end. Each front end keeps one per test and makes every report format from it, so that
// the JSON and the page cannot tell two stories.
class rkRunRecord {
public:
    // Who measured and when; the platform's own unless given.
    struct Stamp {
        std::string version;
        std::string hostName;
        // When the timed phase began; until then, and for a test that never reached it, when the
        // record was made.
        rkPlatformClock::LocalTime startedAt{};
        // The arguments the command line was given, the program's name left out; empty for a test
        // of the desktop program.
        std::vector<std::string> commandLine{};
        // The site run the test belongs to, as the controller named it; empty for a test of its own.
        std::string runId{};
    };
    // A configured drive of the plan, ignored ones too.
    struct PlannedDrive {
        std::string drive;
        std::uint32_t cameras = 0;
        std::uint32_t bitrateKbps = 0;
        bool ignored = false;
        double expectedMBps = 0.0;
        rkPlatformVolume::Volume volume;
        // Free MB on the drive when the plan was noted: after validation, before the timed phase.
        double freeMB = 0.0;
        // The size of its file system; 0 when the drive could not tell.
        std::uint64_t totalBytes = 0;
        // How full the drive was made for the test, in percent of its size; negative when it was
        // tested as it was.
        double percentFull = -1.0;
        // What its disks say of their health; empty where none was asked or the drive lies on
        // no local disk.
        std::vector<rkDriveHealth> health;
        // Unasked (no days) unless the plan wants a number of days kept.
        rkRetentionFigures retention;
    };
    struct Validation {
        std::string drive;
        double availableMB = 0.0;
        double requiredMB = 0.0;
    };
    struct Sample {
        std::uint32_t second = 0;
        rkThroughputRun::Direction write;
        rkThroughputRun::Direction read;
    };

    // `seconds` is the length of the timed phase.
    rkRunRecord(rkTestMode mode, std::uint32_t minutes, std::uint32_t seconds);
    rkRunRecord(rkTestMode mode, std::uint32_t minutes, std::uint32_t seconds, Stamp stamp);

    // What the platform tells of a drive's volume now. Asking may block as long as the drive does.
    struct VolumeFacts {
        rkPlatformVolume::Volume volume;
        double freeMB = 0.0;
        std::uint64_t totalBytes = 0;
    };
    static VolumeFacts volumeFactsOf(const std::string& drive);
    // Asks every configured drive for its facts where a drive that hangs, or a stop request, ends
    // the wait instead of holding the caller: facts are filled only when every drive answered
    // within the timeout; otherwise unanswered names the drive that did not (empty after a stop
    // request).
    enum class Gathered { all, unanswered, interrupted };
    static Gathered gatherVolumeFacts(std::span<const rkDriveConfig> drives, std::chrono::milliseconds timeout,
                                      std::map<std::string, VolumeFacts>& facts, std::string& unanswered);

    // Notes every configured drive of the plan with what the platform tells of its volume now,
    // waiting for the drives at most a stream's stop time (a drive that hangs stays unknown).
    void notePlan(std::span<const rkDriveConfig> drives);
    // The same with facts gathered beforehand; a drive missing from them is noted with none.
    void notePlan(std::span<const rkDriveConfig> drives, const std::map<std::string, VolumeFacts>& facts);
    // The days of recording the drive should hold at its plan, judged against the size noted with
    // the plan; a drive not in the plan is left alone.
    void noteRetention(const std::string& drive, std::uint32_t days);
    using HealthByDrive = std::map<std::string, std::vector<rkDriveHealth>>;
    void noteHealth(const HealthByDrive& health);
    // How full the placeholders made each drive for the test, asked for `percent` full.
    void noteFill(std::uint32_t percent, const std::map<std::string, double>& percentFull);
    // The fullness asked for; 0 when the drives were tested as they were.
    std::uint32_t fillPercent() const { return fillPercent_; }
    // A planned drive that holds fewer days than it should.
    bool retentionShort() const;
    // The planned drive of that root, or null.
    const PlannedDrive* plannedDrive(const std::string& drive) const;
    void addValidation(const std::string& drive, double availableMB, double requiredMB);
    // One tick's rows: the next second of each drive's series.
    void addSamples(const std::vector<rkThroughputRun::Row>& rows);
    // The run as it was judged when it ended: each drive's judged row is its last sample, in the
    // second that was running, and the run's final texts close the record.
    void finishRun(const rkThroughputRun& run);
    // A recording check as it was judged: its final texts close the record; a
    // check stopped early notes the whole seconds it had run.
    void finishRun(const rkRecordingRun& run, std::optional<std::uint32_t> stoppedAfterSeconds);
    // The same from the judged rows and the final texts of a timed phase that ran (to its end
    // unless noteStoppedAfter says otherwise).
    void finishRun(const std::vector<rkThroughputRun::Row>& judged, const std::string& status,
                   const std::string& progress, const std::string& result);
    // A test that ended before its timed phase, aborted or failed: its status is the outcome's and
    // its result the reason it failed.
    void finishWithoutRun(const rkRunOutcome& outcome);
    // The timed phase was stopped before its end, after that many whole seconds: its verdicts are
    // those of the figures so far and prove nothing.
    void noteStoppedAfter(std::uint32_t secondsRun) { stoppedAfter_ = secondsRun; }
    bool stoppedEarly() const { return stoppedAfter_.has_value(); }
    // The whole seconds the timed phase ran: its length when it ran to its end, none when it never
    // began.
    std::uint32_t secondsRun() const;
    // Whether the timed phase began, to its end or not.
    bool timedPhaseRan() const { return outcome_.kind() == rkRunOutcome::Kind::complete; }
    // The drive a failed validation stopped at and what failed there, from the worker's own
    // report: the step and its figures ("insufficient storage space: 2100.000 MB available, ...").
    struct ValidationFailure {
        std::string drive;
        std::string reason;
    };
    void noteValidationFailure(const std::string& drive, const std::string& reason);
    // The drives found swapped under their mount points once the timed phase ended: their figures
    // are not theirs.
    void noteChangedDrives(std::vector<std::string> drives) { changedDrives_ = std::move(drives); }
    const std::vector<std::string>& changedDrives() const { return changedDrives_; }
    // Empty reason unless a validation failed at a drive.
    const ValidationFailure& validationFailure() const { return validationFailure_; }

    rkTestMode mode() const { return mode_; }
    std::uint32_t minutes() const { return minutes_; }
    std::uint32_t seconds() const { return seconds_; }
    const Stamp& stamp() const { return stamp_; }
    const std::vector<PlannedDrive>& plan() const { return plan_; }
    const std::vector<Validation>& validation() const { return validation_; }
    void noteCommandLine(std::vector<std::string> arguments) { stamp_.commandLine = std::move(arguments); }
    void noteRunId(std::string id) { stamp_.runId = std::move(id); }
    // The timed phase begins now.
    void noteStart() { stamp_.startedAt = rkPlatformClock::localNow(); }

    // A record read back from its report gets what the report held, as it was: the plan, each
    // drive's series and the end, without the steps of a live test.
    void restorePlan(std::vector<PlannedDrive> plan) { plan_ = std::move(plan); }
    void restoreSamples(const std::string& drive, std::vector<Sample> samples) { samples_[drive] = std::move(samples); }
    void restoreEnd(const std::vector<rkThroughputRun::Row>& judged, const std::string& status,
                    const std::string& progress, const std::string& result, const rkRunOutcome& outcome);

    // The drive's per-second series; empty for a drive that was never sampled.
    const std::vector<Sample>& samplesOf(const std::string& drive) const;
    const std::vector<rkThroughputRun::Row>& judged() const { return judged_; }
    // How the test ended: a timed phase stopped before its end is aborted, however it was judged. A
    // record that has not ended, like one stopped, proves nothing.
    rkRunOutcome outcome() const;
    const std::string& status() const { return status_; }
    const std::string& progress() const { return progress_; }
    const std::string& result() const { return result_; }

private:
    rkTestMode mode_;
    std::uint32_t minutes_;
    std::uint32_t seconds_;
    std::uint32_t fillPercent_ = 0;
    Stamp stamp_;
    std::vector<PlannedDrive> plan_;
    std::vector<Validation> validation_;
    std::uint32_t ticks_ = 0;
    std::map<std::string, std::vector<Sample>> samples_;
    std::vector<rkThroughputRun::Row> judged_;
    // Complete once a timed phase was judged, stopped early or not.
    rkRunOutcome outcome_;
    std::string status_, progress_, result_;
    std::optional<std::uint32_t> stoppedAfter_;
    ValidationFailure validationFailure_;
    std::vector<std::string> changedDrives_;
};
