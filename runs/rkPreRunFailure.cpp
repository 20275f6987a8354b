/*
 * Builds the report of a failed step and turns the way the steps ended into the test's outcome.
 */
#include "runs/rkPreRunFailure.h"

#include "drives/rkValidationLines.h"
#include "runs/rkPreRunRules.h"

rkPreRunFailure rkPreRunFailure::reported(const std::string& drive, const std::string& reason)
{
    return {drive, reason, rkValidationLines::failedLine(drive, reason)};
}

rkPreRunFailure rkPreRunFailure::notAnswering(const std::string& drive, const std::string& step)
{
    const int seconds = rkPreRunRules::stallSeconds();
    // The closing true sets hangs, which makes silentDrives() name this drive.
    return {drive, rkValidationLines::notAnsweringReason(step, seconds),
            rkValidationLines::notAnswering(drive, step, seconds), true};
}

rkRunOutcome rkPreRunFailure::outcomeOf(rkPreRunOutcome step) const
{
    if (step == rkPreRunOutcome::succeeded) return {};
    if (step == rkPreRunOutcome::aborted) return rkRunOutcome::aborted();
    // Lateness is looked at first, since a late start carries a result too; only a validation
    // failure falls back to kFailed when the result is empty.
    if (late) return rkRunOutcome::failedToStart(result);
    return rkRunOutcome::failedValidation(result.empty() ? rkValidationLines::kFailed : result);
}
