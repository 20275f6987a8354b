#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "cli/rkCliClosingLines.h"
#include "cli/rkCliCommands.h"
#include "cli/rkCliConsole.h"
#include "cli/rkCliErrorLine.h"
#include "cli/rkCliEscape.h"
#include "platform/rkPlatformBoundedCall.h"
#include "platform/rkPlatformInterrupt.h"
#include "cli/rkCliLines.h"
#include "cli/rkCliReportFile.h"
#include "cli/rkCliRows.h"
#include "cli/rkCliUsageError.h"
#include "common/rkTaskQueue.h"
#include "drives/rkTestPlan.h"
#include "drives/rkValidationLines.h"
#include "drives/rkValidationWorker.h"
#include "common/rkUtilsFormat.h"
#include "runs/rkReportHtml.h"
#include "runs/rkReportJson.h"
#include "runs/rkRunRecord.h"
#include "runs/rkThroughputRun.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

enum class Validation { succeeded, failed, aborted };

// What a failed validation tells the reports and the command line's last line: the drive, the
// step and its figures, and the whole line.
struct Failure {
    std::string drive;
    std::string reason;
    std::string result;
    // The drive stopped answering: it is not asked again.
    bool hangs = false;

    static Failure reported(const std::string& drive, const std::string& reason)
    {
        return {drive, reason, rkValidationLines::failedLine(drive, reason)};
    }
};

// Builds the plan the way the main window does.
bool buildPlan(rkTestPlan& plan, const std::vector<rkCliDriveArgument>& drives)
{
    // Duplicates were refused with the arguments, by folder rather than by spelling.
    for (const auto& drive : drives) {
        const auto added = plan.addDrive([&drive](rkDriveConfig& slot) {
            slot.applySettings(drive.root, drive.cameras, drive.bitrateKbps, drive.ignore);
            return true;
        });
        if (added != rkTestPlan::Added::drive) return false;
    }
    return true;
}

// A drive step that has made no progress for this long is a drive that no longer answers: the
// time a stream is given to stop.
constexpr auto kStallTimeout = rkPlatformThread::kStopTimeout;
// How long a worker or stream is given once the user has asked to stop at once.
constexpr auto kInterruptWait = milliseconds(500);

int wholeSeconds(milliseconds duration)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(duration).count());
}

Validation validate(rkValidationWorker& worker, rkRunRecord& record, rkCliConsole& console, Failure& failure)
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
            if (code != rkValidationWorker::kProgress && !failed)
                failure = Failure::reported(worker.driveName(), rkValidationLines::failureReason(code, stage, worker.availableMB(),
                                                                                              worker.requiredMB(), worker.errorText()));
            failed = failed || code != rkValidationWorker::kProgress;
        },
        [&](std::function<void()> task) { queue.post(std::move(task)); });
    worker.start(channel);
    // The worker beats on every chunk it writes and every entry it removes; a step that stays
    // silent past the stall time is a drive that hangs, never a long step.
    bool stalled = false;
    queue.runUntil(
        [&] {
            if (succeeded || failed || rkPlatformInterrupt::stopRequested() || !worker.isRunning()) return true;
            stalled = worker.sinceProgress() >= kStallTimeout;
            return stalled;
        },
        Clock::time_point::max());
    // Like a dialog that has ended: later reports change nothing.
    channel->close();
    if (succeeded) return Validation::succeeded;
    if (stalled) {
        const std::string drive = worker.activeDrive();
        failure = {drive, rkValidationLines::notAnsweringReason(rkValidationLines::step(worker.activeStage()), wholeSeconds(kStallTimeout)),
                   rkValidationLines::stalled(worker.activeStage(), drive, wholeSeconds(kStallTimeout)), true};
        worker.stopWorker(milliseconds(0));
        return Validation::failed;
    }
    if (failed || !rkPlatformInterrupt::stopRequested()) return Validation::failed;
    worker.stopWorker(kInterruptWait);
    return Validation::aborted;
}

// The volumes' facts for the reports, asked where a drive that hangs or Ctrl-C ends the wait; the
// failure line names the drive that did not answer.
Validation gatherVolumeFacts(const rkTestSettings& settings, std::map<std::string, rkRunRecord::VolumeFacts>& facts,
                             Failure& failure)
{
    std::string unanswered;
    switch (rkRunRecord::gatherVolumeFacts(settings.drives, kStallTimeout, facts, unanswered)) {
    case rkRunRecord::Gathered::all: return Validation::succeeded;
    case rkRunRecord::Gathered::interrupted: return Validation::aborted;
    case rkRunRecord::Gathered::unanswered: break;
    }
    const char* const step = "reading its volume's free space";
    failure = {unanswered, rkValidationLines::notAnsweringReason(step, wholeSeconds(kStallTimeout)),
               rkValidationLines::notAnswering(unanswered, step, wholeSeconds(kStallTimeout)), true};
    return Validation::failed;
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

enum class Verdict { sufficient, insufficient, driveChanged };

// Runs the timed test and judges it.
Verdict runTimedTest(rkThroughputRun& run, std::uint32_t seconds, rkRunRecord& record, rkCliConsole& console)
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
    // Asked to stop now: a stream that does not stop at once is given up sooner than at the end.
    if (aborted) run.setStopTimeout(kInterruptWait);
    run.finishTest(aborted);
    // Figures of a drive that was swapped under its mount point are not that drive's.
    const std::vector<std::string> changed = run.failChangedDrives();
    record.finishRun(run);
    for (const std::string& line : rkCliClosingLines(record)) console.line(line);
    if (!changed.empty()) return Verdict::driveChanged;
    return run.outcome() == rkRunOutcome::insufficient ? Verdict::insufficient : Verdict::sufficient;
}

}  // namespace

int rkCliRunThroughput(const rkCliThroughputOptions& options, rkCliConsole& console, const rkCliStreams& streams)
{
    rkTestPlan plan([err = streams.err](const std::string& text, const std::string&) { rkCliErrorLine::print(err, rkCliExitUsage, text); });
    if (!buildPlan(plan, options.drives)) return rkCliExitUsage;
    const rkTestSettings settings{plan.drives(), options.minutes, options.mode};
    rkRunRecord record(settings.mode, settings.minutes, options.seconds ? options.seconds : settings.minutes * 60);
    // However the run ends, every report that was asked for is written, and one that cannot be
    // written outweighs the test's own outcome. A write that hangs (a FIFO nobody reads) ends on
    // Ctrl-C.
    const auto endWith = [&](int exitCode) {
        const auto write = [&](const std::string& target, const std::string& text) {
            if (target.empty()) return true;
            auto writing = std::make_shared<std::pair<bool, std::string>>(false, std::string());
            const auto result = rkPlatformBoundedCall::run(
                [writing, target, text, out = streams.out] { writing->first = rkCliReportFile::write(target, text, writing->second, out); },
                milliseconds(0));
            if (result == rkPlatformBoundedCall::Result::returned && writing->first) return true;
            const std::string error = result == rkPlatformBoundedCall::Result::returned ? writing->second : "interrupted";
            rkCliErrorLine::print(streams.err, rkCliExitReport, "unable to write the report to " + rkCliEscaped(target) + ": " + error);
            return false;
        };
        const bool jsonWritten = write(options.json, options.json.empty() ? std::string() : rkReportJson::text(record));
        const bool pageWritten = write(options.report, options.report.empty() ? std::string() : rkReportHtml::page(record));
        return jsonWritten && pageWritten ? exitCode : int(rkCliExitReport);
    };
    const auto endWithoutRun = [&](Validation validation, const Failure& failure) {
        if (validation == Validation::aborted) {
            record.finishWithoutRun(rkRunOutcome::aborted, "Processing Aborted", "");
        } else {
            // The last line, the page and the JSON all name the drive, the step and its figures.
            record.finishWithoutRun(rkRunOutcome::validationFailed, "Processing Aborted",
                                    failure.result.empty() ? rkValidationLines::kFailed : failure.result);
            if (!failure.drive.empty()) record.noteValidationFailure(failure.drive, failure.reason);
        }
        for (const std::string& line : rkCliClosingLines(record)) console.line(line);
        return endWith(validation == Validation::aborted ? rkCliExitAborted : rkCliExitValidation);
    };

    // The drives stay held from validation to the end of the timed test: no other test may touch them.
    auto locks = std::make_shared<rkDriveLocks>();
    rkValidationWorker worker(settings, rkCliValidationPauses, locks);
    Failure failure;
    Validation validation = validate(worker, record, console, failure);
    // After the old test data has gone and before the timed phase: the free space the test starts
    // with. A validation that failed on its own still shows the volumes; one that found a drive
    // hanging does not ask it again.
    std::map<std::string, rkRunRecord::VolumeFacts> facts;
    if (validation == Validation::succeeded) {
        validation = gatherVolumeFacts(settings, facts, failure);
    } else if (validation == Validation::failed && !failure.hangs) {
        Failure unanswered;
        gatherVolumeFacts(settings, facts, unanswered);
    }
    record.notePlan(settings.drives, facts);
    if (validation != Validation::succeeded) return endWithoutRun(validation, failure);

    rkThroughputRun run(settings);
    switch (runTimedTest(run, options.seconds, record, console)) {
    case Verdict::sufficient: return endWith(rkCliExitOk);
    case Verdict::insufficient: return endWith(rkCliExitInsufficient);
    case Verdict::driveChanged: break;
    }
    return endWith(rkCliExitValidation);
}
