#include <chrono>
#include <memory>
#include <thread>

#include "cli/rkCliCommands.h"
#include "cli/rkCliConsole.h"
#include "cli/rkCliErrorLine.h"
#include "cli/rkCliEscape.h"
#include "platform/rkPlatformInterrupt.h"
#include "cli/rkCliLines.h"
#include "cli/rkCliReportFile.h"
#include "cli/rkCliRows.h"
#include "cli/rkCliUsageError.h"
#include "drives/rkTaskQueue.h"
#include "drives/rkTestPlan.h"
#include "drives/rkValidationLines.h"
#include "drives/rkValidationWorker.h"
#include "engine/rkUtilsFormat.h"
#include "runs/rkReportHtml.h"
#include "runs/rkReportJson.h"
#include "runs/rkRunRecord.h"
#include "runs/rkThroughputRun.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

enum class Validation { succeeded, failed, aborted };

// Builds the plan the way the main window does: a free slot, reset, stored, counted.
bool buildPlan(rkTestPlan& plan, const std::vector<rkCliDriveArgument>& drives)
{
    if (!plan.resizeConfigs(rkTestPlan::kGrowth)) return false;
    // Duplicates were refused with the arguments, by folder rather than by spelling.
    for (const auto& drive : drives) {
        std::uint32_t slot = plan.findFreeSlot();
        if (slot >= plan.configCapacity() && !plan.resizeConfigs(plan.configCapacity() + rkTestPlan::kGrowth)) return false;
        slot = plan.findFreeSlot();
        plan.configs()[slot].reset();
        plan.configs()[slot].applySettings(drive.root, drive.cameras, drive.bitrateKbps, drive.ignore);
        plan.countStoredSlot(slot);
    }
    return true;
}

Validation validate(rkValidationWorker& worker, rkRunRecord& record, rkCliConsole& console)
{
    rkTaskQueue queue;
    rkValidationLines lines;
    bool succeeded = false;
    bool failed = false;
    auto channel = rkWorkerChannel::create(
        [&](int code) {
            const auto before = lines.text;
            const int stage = worker.stage();
            bool finished = false;
            lines.apply(code, stage, rkCliEscaped(worker.driveName()), worker.spaceText(), finished);
            rkCliPrintChangedLines(console, before, lines.text);
            if (worker.reportsSpaceCheck())
                record.addValidation(worker.driveName(), worker.availableMB(), worker.requiredMB());
            succeeded = succeeded || finished;
            failed = failed || code != rkValidationWorker::kProgress;
        },
        [&](std::function<void()> task) { queue.post(std::move(task)); });
    worker.start(channel);
    queue.runUntil([&] { return succeeded || failed || rkPlatformInterrupt::stopRequested() || !worker.isRunning(); },
                   Clock::time_point::max());
    // Like a dialog that has ended: later reports change nothing.
    channel->close();
    if (succeeded) return Validation::succeeded;
    if (failed || !rkPlatformInterrupt::stopRequested()) return Validation::failed;
    worker.stopWorker();
    return Validation::aborted;
}

// Waits until the time has come or Ctrl-C was pressed; false for Ctrl-C.
bool waitUntil(Clock::time_point when)
{
    while (Clock::now() < when) {
        if (rkPlatformInterrupt::stopRequested()) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(milliseconds(20), when - Clock::now()));
    }
    return !rkPlatformInterrupt::stopRequested();
}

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

// Runs the timed test; true when every measured direction was sufficient.
bool runTimedTest(rkThroughputRun& run, std::uint32_t seconds, rkRunRecord& record, rkCliConsole& console)
{
    if (seconds) run.setDurationSeconds(seconds);
    const std::uint32_t totalSeconds = run.durationMs() / rkThroughputRun::kTickMs;
    run.start();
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
        if (!waitUntil(dueAt(tick + 1))) {
            aborted = true;
            break;
        }
        ++tick;
        const std::vector<rkThroughputRun::Row> rows = run.sampleRows();
        run.showProgress();
        record.addSamples(rows);
        showTick(run, rows, console);
    }
    if (!aborted && !waitUntil(dueAt(totalSeconds))) aborted = true;
    run.finishTest(aborted);
    record.finishRun(run);
    if (!aborted) console.line("Test Complete");
    console.line(run.statusText());
    if (!run.progress().empty()) console.line(run.progress());
    console.line(run.resultText());
    for (const auto& line : rkCliRows::verdicts(run.judgedRows())) console.line(line);
    return !run.insufficient();
}

}  // namespace

int rkCliRunThroughput(const rkCliThroughputOptions& options, rkCliConsole& console)
{
    rkTestPlan plan([](const std::string& text, const std::string&) { rkCliErrorLine::print(rkCliExitUsage, text); });
    if (!buildPlan(plan, options.drives)) return rkCliExitUsage;
    rkRunRecord record(options.mode, options.minutes, options.seconds ? options.seconds : options.minutes * 60);
    // However the run ends, every report that was asked for is written, and one that cannot be
    // written outweighs the test's own outcome.
    const auto endWith = [&](int exitCode) {
        const auto write = [&](const std::string& target, const std::string& text) {
            std::string error;
            if (target.empty() || rkCliReportFile::write(target, text, error)) return true;
            rkCliErrorLine::print(rkCliExitReport, "unable to write the report to " + rkCliEscaped(target) + ": " + error);
            return false;
        };
        const bool jsonWritten = write(options.json, options.json.empty() ? std::string() : rkReportJson::text(record));
        const bool pageWritten = write(options.report, options.report.empty() ? std::string() : rkReportHtml::page(record));
        return jsonWritten && pageWritten ? exitCode : int(rkCliExitReport);
    };

    // The drives stay held from validation to the end of the timed test: no other test may touch them.
    auto locks = std::make_shared<rkDriveLocks>();
    rkValidationWorker worker(plan.configs(), plan.configCount(), options.minutes, options.mode, rkCliValidationPauses, locks);
    const Validation validation = validate(worker, record, console);
    // After the old test data has gone and before the timed phase: the free space the test starts with.
    record.notePlan(plan.configs(), plan.configCount());
    switch (validation) {
    case Validation::aborted:
        console.line("Processing Aborted");
        record.finishWithoutRun("Processing Aborted", "");
        return endWith(rkCliExitAborted);
    case Validation::failed:
        record.finishWithoutRun("Processing Aborted", "Error. Unable to complete the validation. Please try again.");
        return endWith(rkCliExitValidation);
    case Validation::succeeded: break;
    }

    rkThroughputRun run(plan.configs(), plan.configCount(), options.minutes, options.mode);
    const bool sufficient = runTimedTest(run, options.seconds, record, console);
    return endWith(sufficient ? rkCliExitOk : rkCliExitInsufficient);
}
