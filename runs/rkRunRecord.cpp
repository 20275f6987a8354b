/*
 * Collects a test's plan, samples and verdicts as the test produces them, for the reports to read.
 * The plan has to be noted first: retention, health and fill figures are attached to planned
 * drives by name, and are dropped for a drive not in it. A judged timed phase closes through
 * finishRun and a test that ended sooner through finishWithoutRun, both ending in restoreEnd. An
 * early stop is kept apart from the stored outcome and combined with it only when the outcome is
 * asked for.
 */
#include "runs/rkRunRecord.h"

#include <atomic>
#include <memory>

#include "drives/rkDriveConfig.h"
#include "drives/rkStorageSpace.h"
#include "platform/rkPlatformBoundedCall.h"
#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformHost.h"
#include "platform/rkPlatformThread.h"
#include "runs/rkProductVersion.h"
#include "runs/rkRecordingRun.h"

rkRunRecord::rkRunRecord(rkTestMode mode, std::uint32_t minutes, std::uint32_t seconds)
    : rkRunRecord(mode, minutes, seconds, {rkProductVersion(), rkPlatformHost::hostName(), rkPlatformClock::localNow()})
{}

rkRunRecord::rkRunRecord(rkTestMode mode, std::uint32_t minutes, std::uint32_t seconds, Stamp stamp)
    : mode_(mode), minutes_(minutes), seconds_(seconds), stamp_(std::move(stamp))
{}

rkRunRecord::VolumeFacts rkRunRecord::volumeFactsOf(const std::string& drive)
{
    VolumeFacts facts{rkPlatformVolume::volumeOf(drive), rkStorageSpace::availableMB(drive), 0};
    rkPlatformFolder folder;
    // Back to 0 on either failure, whatever the calls left there, so that 0 can stand for an
    // unknown size.
    if (!folder.openPath(drive) || !folder.totalBytes(facts.totalBytes)) facts.totalBytes = 0;
    return facts;
}

rkRunRecord::Gathered rkRunRecord::gatherVolumeFacts(std::span<const rkDriveConfig> drives,
                                                     std::chrono::milliseconds timeout,
                                                     std::map<std::string, VolumeFacts>& facts, std::string& unanswered)
{
    // Shared with the thread that asks: given up on, it must find all of it still there.
    struct Asking {
        std::vector<std::string> drives;
        std::map<std::string, VolumeFacts> facts;
        std::atomic<std::size_t> at{0};
    };
    auto asking = std::make_shared<Asking>();
    for (const rkDriveConfig& config : drives)
        if (config.isConfigured()) asking->drives.push_back(config.driveNameText());
    const auto result = rkPlatformBoundedCall::run(
        [asking] {
            for (const auto& drive : asking->drives) {
                asking->facts[drive] = volumeFactsOf(drive);
                // Raised only after the drive's facts are stored, so the count is the index of the
                // drive being asked: with three drives and the second hanging, it stays at 1.
                asking->at.fetch_add(1);
            }
        },
        timeout);
    if (result == rkPlatformBoundedCall::Result::returned) {
        // The map is touched only once the call has returned. On the other paths the thread may
        // still be filling it, so they read no more than the atomic count and the list of names,
        // which the thread does not change.
        facts = std::move(asking->facts);
        return Gathered::all;
    }
    if (result == rkPlatformBoundedCall::Result::interrupted) return Gathered::interrupted;
    const std::size_t at = asking->at.load();
    // The last drive may answer just after the wait ran out; the count then equals the list's size
    // and no name is given.
    unanswered = at < asking->drives.size() ? asking->drives[at] : std::string();
    return Gathered::unanswered;
}

void rkRunRecord::notePlan(std::span<const rkDriveConfig> drives)
{
    std::map<std::string, VolumeFacts> facts;
    std::string unanswered;
    // Without an answer from every drive the map stays empty, so even the drives that did answer
    // are noted without volume facts.
    gatherVolumeFacts(drives, rkPlatformThread::kStopTimeout, facts, unanswered);
    notePlan(drives, facts);
}

void rkRunRecord::notePlan(std::span<const rkDriveConfig> drives, const std::map<std::string, VolumeFacts>& facts)
{
    // Noting a plan again starts it afresh, so retention, health and fill figures noted before are
    // lost.
    plan_.clear();
    for (const rkDriveConfig& config : drives) {
        if (!config.isConfigured()) continue;
        PlannedDrive drive;
        drive.drive = config.driveNameText();
        drive.cameras = config.cameraCount();
        drive.bitrateKbps = config.bitrateKbps();
        drive.ignored = config.isIgnored();
        drive.expectedMBps = rkStorageSpace::expectedThroughputMBps(config);
        if (const auto found = facts.find(drive.drive); found != facts.end()) {
            drive.volume = found->second.volume;
            drive.freeMB = found->second.freeMB;
            drive.totalBytes = found->second.totalBytes;
        }
        plan_.push_back(std::move(drive));
    }
}

void rkRunRecord::noteRetention(const std::string& drive, std::uint32_t days)
{
    for (PlannedDrive& planned : plan_)
        if (planned.drive == drive && !planned.ignored)
            planned.retention = rkRetentionFigures::of(planned.cameras, planned.bitrateKbps, days, planned.totalBytes);
}

void rkRunRecord::noteHealth(const HealthByDrive& health)
{
    for (PlannedDrive& planned : plan_)
        if (const auto found = health.find(planned.drive); found != health.end()) planned.health = found->second;
}

void rkRunRecord::noteFill(std::uint32_t percent, const std::map<std::string, double>& percentFull)
{
    fillPercent_ = percent;
    for (PlannedDrive& planned : plan_)
        if (const auto found = percentFull.find(planned.drive); found != percentFull.end())
            planned.percentFull = found->second;
}

bool rkRunRecord::retentionShort() const
{
    for (const PlannedDrive& planned : plan_)
        if (planned.retention.asked() && !planned.retention.ok) return true;
    return false;
}

const rkRunRecord::PlannedDrive* rkRunRecord::plannedDrive(const std::string& drive) const
{
    // The pointer leads into the plan's vector, so noting or restoring a plan makes it invalid.
    for (const PlannedDrive& planned : plan_)
        if (planned.drive == drive) return &planned;
    return nullptr;
}

void rkRunRecord::addValidation(const std::string& drive, double availableMB, double requiredMB)
{
    validation_.push_back({drive, availableMB, requiredMB});
}

void rkRunRecord::addSamples(const std::vector<rkThroughputRun::Row>& rows)
{
    // One count serves all drives, starting at second 1. A drive sampled only in the first and
    // third calls gets seconds 1 and 3: a gap, not a shifted series.
    ++ticks_;
    for (const auto& row : rows) samples_[row.drive].push_back({ticks_, row.write, row.read});
}

void rkRunRecord::finishRun(const rkThroughputRun& run)
{
    finishRun(run.judgedRows(), run.statusText(), run.progress(), run.resultText());
    // Comes after the record is closed as complete; the noted stop is what makes outcome() say
    // aborted.
    if (const auto secondsRun = run.stoppedAfterSeconds()) noteStoppedAfter(*secondsRun);
}

void rkRunRecord::finishRun(const rkRecordingRun& run, std::optional<std::uint32_t> stoppedAfterSeconds)
{
    finishRun({}, run.statusText(), run.progress(), run.resultText());
    if (stoppedAfterSeconds) noteStoppedAfter(*stoppedAfterSeconds);
}

void rkRunRecord::finishRun(const std::vector<rkThroughputRun::Row>& judged, const std::string& status,
                            const std::string& progress, const std::string& result)
{
    // After 9 ticks the judged rows become second 10. A recording check passes no rows, which
    // raises the count but adds no sample.
    addSamples(judged);
    // Complete here means only that the timed phase ran; timedPhaseRan() and secondsRun() depend
    // on it even for a phase stopped early.
    restoreEnd(judged, status, progress, result, rkRunOutcome::complete());
}

void rkRunRecord::restoreEnd(const std::vector<rkThroughputRun::Row>& judged, const std::string& status,
                             const std::string& progress, const std::string& result, const rkRunOutcome& outcome)
{
    judged_ = judged;
    status_ = status;
    progress_ = progress;
    result_ = result;
    outcome_ = outcome;
}

void rkRunRecord::finishWithoutRun(const rkRunOutcome& outcome)
{
    restoreEnd({}, outcome.status(), "", outcome.reason(), outcome);
}

std::uint32_t rkRunRecord::secondsRun() const
{
    // For a 10 second phase this gives 10 when it ran to its end, 3 when stopped after 3, and 0
    // when the stored outcome is not complete, even if a stop was noted.
    return timedPhaseRan() ? stoppedAfter_.value_or(seconds_) : 0;
}

rkRunOutcome rkRunRecord::outcome() const
{
    // Any stored outcome but complete passes through unchanged, keeping a failure's reason.
    return timedPhaseRan() && stoppedAfter_ ? rkRunOutcome::aborted() : outcome_;
}

void rkRunRecord::noteValidationFailure(const std::string& drive, const std::string& reason)
{
    validationFailure_ = {drive, reason};
}

const std::vector<rkRunRecord::Sample>& rkRunRecord::samplesOf(const std::string& drive) const
{
    // Static, so the reference returned for an unknown drive stays valid after the call.
    static const std::vector<Sample> none;
    const auto found = samples_.find(drive);
    return found == samples_.end() ? none : found->second;
}
