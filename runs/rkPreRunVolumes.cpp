/*
 * Collects the volumes' facts once the validation has ended and merges the result with the
 * validation's outcome. Only a drive that gives no answer within the stall time makes this step
 * itself fail; a stop request aborts it.
 */
#include "runs/rkPreRunVolumes.h"

#include "runs/rkPreRunReceiver.h"
#include "runs/rkPreRunRules.h"

namespace rkPreRun {

namespace {

rkPreRunOutcome askVolumes(const rkTestSettings& settings, std::map<std::string, rkRunRecord::VolumeFacts>& facts,
                           rkPreRunFailure& failure)
{
    std::string unanswered;
    switch (rkRunRecord::gatherVolumeFacts(settings.drives, rkPreRunRules::kStallTimeout, facts, unanswered)) {
        case rkRunRecord::Gathered::all:
            return rkPreRunOutcome::succeeded;
        case rkRunRecord::Gathered::interrupted:
            return rkPreRunOutcome::aborted;
        case rkRunRecord::Gathered::unanswered:
            break;
    }
    failure = rkPreRunFailure::notAnswering(unanswered, "reading its volume's free space");
    return rkPreRunOutcome::failed;
}

}  // namespace

rkPreRunOutcome gatherVolumeFacts(rkPreRunOutcome validation, const rkTestSettings& settings,
                                  std::map<std::string, rkRunRecord::VolumeFacts>& facts, rkPreRunFailure& failure,
                                  rkPreRunReceiver& receiver)
{
    if (validation == rkPreRunOutcome::succeeded) {
        const rkPreRunOutcome asked = askVolumes(settings, facts, failure);
        if (asked == rkPreRunOutcome::failed) receiver.stall(failure);
        return asked;
    }
    // The facts are gathered for the reports alone here: the second failure goes into a local and
    // its outcome is dropped, so the validation's own failure stays in place. An aborted
    // validation asks no drive.
    if (validation == rkPreRunOutcome::failed && !failure.hangs) {
        rkPreRunFailure unanswered;
        askVolumes(settings, facts, unanswered);
    }
    return validation;
}

}  // namespace rkPreRun
