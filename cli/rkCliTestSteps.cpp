/*
 * Connects the parsed options with the steps around a timed test. The same options are converted
 * by preRunOptions() both for preparing the drives and for removing the fill, so both work from
 * the same values. Reports are written through a bounded call, so that a target that stops
 * responding cannot hold up the command for good.
 */
#include "cli/rkCliTestSteps.h"

#include <memory>
#include <utility>

#include "cli/rkCliClosingLines.h"
#include "cli/rkCliConsole.h"
#include "cli/rkCliErrorLine.h"
#include "cli/rkCliEscape.h"
#include "cli/rkCliReportFile.h"
#include "cli/rkCliStepPrinter.h"
#include "cli/rkCliUsageError.h"
#include "common/rkUtilsFormat.h"
#include "drives/rkTestPlan.h"
#include "drives/rkValidationLines.h"
#include "platform/rkPlatformBoundedCall.h"
#include "platform/rkPlatformWholeFile.h"
#include "runs/rkPreRunFill.h"
#include "runs/rkPreRunRules.h"

namespace rkCliTestSteps {

using std::chrono::milliseconds;

bool buildPlan(rkTestPlan& plan, const std::vector<rkCliDriveArgument>& drives)
{
    // Duplicates were refused with the arguments, by folder rather than by spelling.
    for (const auto& drive : drives) {
        const auto added = plan.addDrive([&drive](rkDriveConfig& slot) {
            slot.applySettings(drive.root, drive.cameras, drive.bitrateKbps, drive.ignore);
            return true;
        });
        // Stops at the first drive the plan does not take; those added before it stay in the plan.
        if (added != rkTestPlan::Added::drive) return false;
    }
    return true;
}

rkPreRunOptions preRunOptions(const rkCliThroughputOptions& options)
{
    rkPreRunOptions steps;
    steps.fillPercent = options.fillPercent;
    steps.fillWrite = options.fillWrite;
    steps.startAt = options.startAt;
    steps.startAtText = options.startAtText;
    // Only drives with a retention above zero are passed on, each paired with its root.
    for (const auto& drive : options.drives)
        if (drive.retentionDays > 0) steps.retentionDays.emplace_back(drive.root, drive.retentionDays);
    return steps;
}

rkPreRun::Prepared prepareDrives(const rkCliThroughputOptions& options, const rkTestSettings& settings,
                                 const std::shared_ptr<rkDriveLocks>& locks, rkRunRecord& record, rkCliConsole& console)
{
    rkCliStepPrinter printer(console);
    return rkPreRun::prepareDrives(preRunOptions(options), settings, locks, record, printer, rkCliValidationPauses);
}

void removeFills(const rkCliThroughputOptions& options, const rkTestSettings& settings,
                 const std::vector<std::string>& silent)
{
    rkPreRun::removeFills(preRunOptions(options), settings, silent);
}

void endWithoutRun(const rkPreRun::Prepared& prepared, rkRunRecord& record, rkCliConsole& console)
{
    const rkRunOutcome outcome = prepared.failure.outcomeOf(prepared.validation);
    // The outcome and the failure are noted before the closing lines are made, since those are
    // built from the record.
    record.finishWithoutRun(outcome);
    // The last line, the page and the JSON all name the drive, the step and its figures.
    if (outcome.failed() && !prepared.failure.drive.empty())
        record.noteValidationFailure(prepared.failure.drive, prepared.failure.reason);
    for (const std::string& line : rkCliClosingLines(record)) console.line(line);
}

bool writeReport(const std::string& target, const std::function<std::string()>& text, const rkCliStreams& streams,
                 milliseconds stallTimeout)
{
    if (target.empty()) return true;
    // Shared with the writing call rather than kept on this stack: a call given up on can still be
    // running after this function has returned, and it then still writes to live memory.
    auto writing = std::make_shared<std::pair<bool, std::string>>(false, std::string());
    auto progress = std::make_shared<rkPlatformWholeFile::Progress>();
    // The report's text is made here, while the lambda is built, so the bounded part covers only
    // the writing and never touches the record. The step count tells a slow write from a stalled
    // one: the timeout is for a lack of progress, not for the whole duration.
    const auto result = rkPlatformBoundedCall::run(
        [writing, progress, target, content = text(), out = streams.out] {
            writing->first = rkCliReportFile::write(target, content, writing->second, out, progress.get());
        },
        stallTimeout, [progress] { return progress->steps(); });
    if (result == rkPlatformBoundedCall::Result::returned && writing->first) return true;
    // A write given up on may still be running: only one that returned has left its reason.
    std::string error;
    // The reason is read only after a return, because otherwise the other thread could be changing
    // the string at the same moment.
    if (result == rkPlatformBoundedCall::Result::returned) {
        error = writing->second;
    } else {
        error =
            result == rkPlatformBoundedCall::Result::interrupted
                ? "interrupted"
                : rkFormat("the drive does not answer (no progress for %d s)",
                           static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(stallTimeout).count()));
        // The write puts nothing in place from now on; a temporary file it has named goes now if the
        // drive lets it, else with the write's own call.
        const std::string temporary = progress->giveUp();
        // After a stop request the removal gets only what is left of the interrupt's wait,
        // otherwise the full one. It is bounded as well, since it goes to the same drive that has
        // just failed to answer; with no time left it is not tried.
        const milliseconds wait =
            rkPreRunRules::stopRequested() ? rkPreRunRules::interruptWaitLeft() : rkPreRunRules::kInterruptWait;
        if (!temporary.empty() && wait > milliseconds(0))
            rkPlatformBoundedCall::run([temporary] { rkPlatformWholeFile::Progress::remove(temporary); }, wait);
    }
    rkCliErrorLine::print(streams.err, rkCliExitReport,
                          "unable to write the report to " + rkCliEscaped(target) + ": " + error);
    return false;
}

}  // namespace rkCliTestSteps
