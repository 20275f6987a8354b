/*
 * Holds the timed phase back until the wall-clock start in the options and returns at once when
 * they name none. A start already reached counts as a failure, which is filled in and passed to
 * the receiver.
 */
#include "runs/rkPreRunStart.h"

#include "common/rkUtilsFormat.h"
#include "runs/rkPreRunReceiver.h"
#include "runs/rkPreRunRules.h"

namespace rkPreRun {

rkPreRunOutcome waitForStart(const rkPreRunOptions& options, rkPreRunReceiver& receiver, rkPreRunFailure& failure)
{
    if (!options.startAt) return rkPreRunOutcome::succeeded;
    using SystemClock = std::chrono::system_clock;
    const SystemClock::time_point startAt = *options.startAt;
    const std::string shown = receiver.shown(options.startAtText);
    if (SystemClock::now() >= startAt) {
        failure.result =
            "Error. The drives were ready only after the start time " + shown + ": the timed phase did not start";
        failure.late = true;
        receiver.failure(failure);
        return rkPreRunOutcome::failed;
    }
    // Rounded up to whole seconds, so 4.2 s left is shown as 5 and a wait under a second does not
    // read as 0.
    const auto left = std::chrono::ceil<std::chrono::seconds>(startAt - SystemClock::now());
    receiver.line(
        rkFormat("Waiting for the start at %s (in %lld s)...", shown.c_str(), static_cast<long long>(left.count())));
    return rkPreRunRules::waitUntil(startAt) ? rkPreRunOutcome::succeeded : rkPreRunOutcome::aborted;
}

}  // namespace rkPreRun
