#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "cli/rkCliClosingLines.h"
#include "cli/rkCliCommands.h"
#include "cli/rkCliConsole.h"
#include "cli/rkCliErrorLine.h"
#include "cli/rkCliTestSteps.h"
#include "cli/rkCliEscape.h"
#include "platform/rkPlatformInterrupt.h"
#include "cli/rkCliRows.h"
#include "cli/rkCliUsageError.h"
#include "drives/rkTestPlan.h"
#include "drives/rkValidationWorker.h"
#include "common/rkUtilsFormat.h"
#include "reports/rkReportHtml.h"
#include "reports/rkReportPrometheus.h"
#include "reports/rkReportJson.h"
#include "runs/rkRunRecord.h"
#include "runs/rkRunVerdict.h"
#include "runs/rkThroughputRun.h"
#include "runs/rkPreRunRules.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using namespace rkCliTestSteps;

void showTick(const rkThroughputRun& run, const std::vector<rkThroughputRun::Row>& rows, rkCliConsole& console)
{
    if (console.isTerminal()) {
        std::vector<std::string> block = rkCliRows::aligned(rows);
        block.push_back("");
        block.push_back(run.statusText());
        block.push_back(run.progress());
        console.block(block);
    } else {
        for (const auto& line : rkCliRows::tabSeparated(rows)) console.line(line);
        console.line(run.progress());
    }
}

// Runs the timed test and judges it into the record.
void runTimedTest(rkThroughputRun& run, std::uint32_t seconds, const std::map<std::string, std::string>& unhealthy,
                  rkRunRecord& record, rkCliConsole& console)
{
    if (seconds) run.setDurationSeconds(seconds);
    const std::uint32_t totalSeconds = run.durationMs() / rkThroughputRun::kTickMs;
    run.start();
    record.noteStart();
    // Every tick is due a whole number of seconds after the run's own start, however long the
    // ticks before it took: the n-th progress line shows n seconds elapsed.
    const auto dueAt = [start = run.startedAt()](std::uint32_t second) {
        return start + milliseconds(rkThroughputRun::kTickMs) * second;
    };
    console.line(run.statusText());
    if (!console.isTerminal()) {
        std::string headings;
        for (const char* heading : rkThroughputRun::columnHeadings()) {
            if (!headings.empty()) headings += '\t';
            headings += heading;
        }
        console.line(headings);
    }
    std::uint32_t tick = 0;
    bool aborted = false;
    while (!aborted && tick + 1 < totalSeconds) {
        if (!rkPreRunRules::waitUntil(dueAt(tick + 1))) {
            aborted = true;
            break;
        }
        ++tick;
        const std::vector<rkThroughputRun::Row> rows = run.sampleRows();
        run.showProgress();
        record.addSamples(rows);
        showTick(run, rows, console);
    }
    if (!aborted && !rkPreRunRules::waitUntil(dueAt(totalSeconds))) aborted = true;
    // Asked to stop now: a stream that does not stop at once is given up sooner than at the end.
    if (aborted) run.setStopTimeout(rkPreRunRules::interruptWaitLeft());
    run.setStopCut(rkPreRunRules::interruptCut);
    run.finishTest(aborted);
    for (const auto& [drive, reason] : unhealthy) run.failDrive(drive, reason);
    // Figures of a drive that was swapped under its mount point are not that drive's.
    record.noteChangedDrives(run.failChangedDrives());
    record.finishRun(run);
    for (const std::string& line : rkCliClosingLines(record)) console.line(line);
}

}  // namespace

int rkCliRunThroughput(const rkCliThroughputOptions& options, rkCliConsole& console, const rkCliStreams& streams)
{
    rkTestPlan plan([err = streams.err](const std::string& text, const std::string&) {
        rkCliErrorLine::print(err, rkCliExitUsage, text);
    });
    if (!buildPlan(plan, options.drives)) return rkCliExitUsage;
    const rkTestSettings settings{plan.drives(), options.minutes, options.mode};
    rkRunRecord record(settings.mode, settings.minutes, options.seconds ? options.seconds : settings.minutes * 60);
    record.noteCommandLine(options.commandLine);
    record.noteRunId(options.runId);
    // However the run ends, every report that was asked for is written, and one that cannot be
    // written outweighs the test's own outcome. A write that hangs (a FIFO nobody reads) ends on
    // Ctrl-C.
    rkPreRun::Prepared prepared;
    std::unique_ptr<rkThroughputRun> run;
    // The exit code follows the run's one verdict, as every report does.
    const auto endWith = [&] {
        const int exitCode = rkCliExitCodeOf(rkRunVerdict::of(record));
        // The drives found not answering, in validation or when the streams were stopped: none is
        // waited on again.
        std::vector<std::string> silent = prepared.silentDrives();
        if (run)
            for (const auto& row : run->judgedRows())
                if (row.unanswered) silent.push_back(row.drive);
        removeFills(options, settings, silent);
        const bool jsonWritten = writeReport(
            options.json, [&] { return rkReportJson::text(record); }, streams);
        const bool pageWritten = writeReport(
            options.report, [&] { return rkReportHtml::page(record); }, streams);
        const bool metricsWritten = writeReport(
            options.prometheus, [&] { return rkReportPrometheus::text(record); }, streams);
        return jsonWritten && pageWritten && metricsWritten ? exitCode : int(rkCliExitReport);
    };

    // The drives stay held from validation to the end of the timed test: no other test may touch them.
    auto locks = std::make_shared<rkDriveLocks>();
    prepared = prepareDrives(options, settings, locks, record, console);
    if (prepared.validation != rkPreRunOutcome::succeeded) {
        endWithoutRun(prepared, record, console);
        return endWith();
    }

    run = std::make_unique<rkThroughputRun>(settings);
    runTimedTest(*run, options.seconds, prepared.unhealthy, record, console);
    return endWith();
}
