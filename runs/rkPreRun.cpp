#include "runs/rkPreRun.h"

#include "runs/rkPreRunFill.h"
#include "runs/rkPreRunHealth.h"
#include "runs/rkPreRunReceiver.h"
#include "runs/rkPreRunRules.h"
#include "runs/rkPreRunStart.h"
#include "runs/rkPreRunValidation.h"
#include "runs/rkPreRunVolumes.h"
#include "runs/rkRunRecord.h"

namespace rkPreRun {

namespace {

// A stop request before the timed phase ends the test whatever the step found: aborted, never a
// verdict.
rkPreRunOutcome unlessStopped(rkPreRunOutcome outcome)
{
    return rkPreRunRules::stopRequested() ? rkPreRunOutcome::aborted : outcome;
}

}  // namespace

Prepared prepareDrives(const rkPreRunOptions& options, const rkTestSettings& settings,
                       const std::shared_ptr<rkDriveLocks>& locks, rkRunRecord& record, rkPreRunReceiver& receiver,
                       rkValidationPauses pauses, const rkSmartctlCall& smartctl)
{
    Prepared prepared;
    rkValidationWorker worker(settings, pauses, locks);
    prepared.validation = validate(worker, record, receiver, prepared.failure);
    std::map<std::string, double> percentFull;
    if (prepared.validation == rkPreRunOutcome::succeeded)
        prepared.validation =
            unlessStopped(fillDrives(options, settings, record, receiver, percentFull, prepared.failure));
    // After the old test data has gone and before the timed phase: the free space the test starts
    // with.
    std::map<std::string, rkRunRecord::VolumeFacts> facts;
    prepared.validation =
        unlessStopped(gatherVolumeFacts(prepared.validation, settings, facts, prepared.failure, receiver));
    record.notePlan(settings.drives, facts);
    for (const auto& [drive, days] : options.retentionDays) record.noteRetention(drive, days);
    record.noteFill(options.fillPercent, percentFull);
    if (prepared.validation != rkPreRunOutcome::succeeded) return prepared;
    rkRunRecord::HealthByDrive health;
    readHealth(settings, smartctl, receiver, health, prepared.unhealthy);
    record.noteHealth(health);
    if (rkPreRunRules::stopRequested()) {
        prepared.validation = rkPreRunOutcome::aborted;
        return prepared;
    }
    // The last look before the timed phase: a stop that came at any step before it ends the test.
    prepared.validation = unlessStopped(waitForStart(options, receiver, prepared.failure));
    return prepared;
}

}  // namespace rkPreRun
