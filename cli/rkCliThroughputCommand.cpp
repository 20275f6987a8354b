#include <chrono>
#include <memory>
#include <thread>

#include "cli/rkCliCommands.h"
#include "cli/rkCliConsole.h"
#include "cli/rkCliInterrupt.h"
#include "cli/rkCliJsonReport.h"
#include "cli/rkCliLines.h"
#include "cli/rkCliRows.h"
#include "cli/rkCliUsageError.h"
#include "drives/rkTaskQueue.h"
#include "drives/rkTestPlan.h"
#include "drives/rkValidationLines.h"
#include "drives/rkValidationWorker.h"
#include "engine/rkUtilsFormat.h"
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

Validation validate(rkValidationWorker& worker, rkCliJsonReport& report, rkCliConsole& console)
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
            lines.apply(code, stage, worker.driveName(), worker.spaceText(), finished);
            rkCliPrintChangedLines(console, before, lines.text);
            if (stage == rkValidationWorker::kStageCheckSpace && !worker.spaceText().empty())
                report.addValidation(worker.driveName(), worker.availableMB(), worker.requiredMB());
            succeeded = succeeded || finished;
            failed = failed || code != rkValidationWorker::kProgress;
        },
        [&](std::function<void()> task) { queue.post(std::move(task)); });
    worker.start(channel);
    queue.runUntil([&] { return succeeded || failed || rkCliInterrupt::requested() || !worker.isRunning(); },
                   Clock::time_point::max());
    // Like a dialog that has ended: later reports change nothing.
    channel->close();
    if (succeeded) return Validation::succeeded;
    if (failed || !rkCliInterrupt::requested()) return Validation::failed;
    worker.stopWorker();
    return Validation::aborted;
}

// Waits until the time has come or Ctrl-C was pressed; false for Ctrl-C.
bool waitUntil(Clock::time_point when)
{
    while (Clock::now() < when) {
        if (rkCliInterrupt::requested()) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(milliseconds(20), when - Clock::now()));
    }
    return !rkCliInterrupt::requested();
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
bool runTimedTest(rkThroughputRun& run, std::uint32_t seconds, rkCliJsonReport& report, rkCliConsole& console)
{
    if (seconds) run.setDurationSeconds(seconds);
    const auto start = Clock::now();
    const auto end = start + milliseconds(run.durationMs());
    run.start();
    console.line(run.statusText());
    if (!console.isTerminal()) {
        std::string headings;
        for (const char* heading : rkThroughputRun::columnHeadings()) headings += (headings.empty() ? "" : "\t") + std::string(heading);
        console.line(headings);
    }
    std::uint32_t tick = 0;
    auto next = start + milliseconds(rkThroughputRun::kTickMs);
    bool aborted = false;
    for (;;) {
        if (!waitUntil(std::min(next, end))) {
            aborted = true;
            break;
        }
        if (Clock::now() >= end) break;
        const std::vector<rkThroughputRun::Row> rows = run.sampleRows();
        run.showProgress();
        report.addSamples(++tick, rows);
        showTick(run, rows, console);
        next = Clock::now() + milliseconds(rkThroughputRun::kTickMs);
    }
    run.finishTest(aborted);
    if (!aborted) console.line("Test Complete");
    console.line(run.statusText());
    if (!run.progress().empty()) console.line(run.progress());
    console.line(run.resultText());
    report.finish(run.judgedRows(), run.statusText(), run.progress(), run.resultText());
    return !run.insufficient();
}

}  // namespace

int rkCliRunThroughput(const rkCliThroughputOptions& options, rkCliConsole& console)
{
    rkTestPlan plan([&](const std::string& text, const std::string&) { console.line(text); });
    if (!buildPlan(plan, options.drives)) return rkCliExitUsage;
    rkCliJsonReport report(options.mode, options.minutes, options.seconds ? options.seconds : options.minutes * 60);
    const auto writeReport = [&] {
        if (!options.json.empty() && !report.write(options.json)) console.line("Unable to write the report: " + options.json);
    };

    rkValidationWorker worker(plan.configs(), plan.configCount(), options.minutes, options.mode);
    switch (validate(worker, report, console)) {
    case Validation::aborted:
        console.line("Processing Aborted");
        return rkCliExitAborted;
    case Validation::failed:
        report.finish({}, "Processing Aborted", "", "Error. Unable to complete the validation. Please try again.");
        writeReport();
        return rkCliExitValidation;
    case Validation::succeeded: break;
    }

    rkThroughputRun run(plan.configs(), plan.configCount(), options.minutes, options.mode);
    const bool sufficient = runTimedTest(run, options.seconds, report, console);
    writeReport();
    return sufficient ? rkCliExitOk : rkCliExitInsufficient;
}
