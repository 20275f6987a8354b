#include "cli/rkCliTestSteps.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>

#include "cli/rkCliClosingLines.h"
#include "cli/rkCliConsole.h"
#include "cli/rkCliErrorLine.h"
#include "cli/rkCliEscape.h"
#include "cli/rkCliLines.h"
#include "cli/rkCliReportFile.h"
#include "cli/rkCliUsageError.h"
#include "common/rkTaskQueue.h"
#include "common/rkUtilsFormat.h"
#include "drives/rkDriveFill.h"
#include "drives/rkTestPlan.h"
#include "drives/rkValidationLines.h"
#include "drives/rkValidationWorker.h"
#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformBoundedCall.h"
#include "platform/rkPlatformInterrupt.h"
#include "platform/rkPlatformProgress.h"
#include "platform/rkPlatformWholeFile.h"

namespace rkCliTestSteps {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Waits on that clock until the time has come or Ctrl-C was pressed; false for Ctrl-C.
template <class WaitClock>
bool waitOn(typename WaitClock::time_point when)
{
    while (WaitClock::now() < when) {
        if (rkPlatformInterrupt::stopRequested()) return false;
        std::this_thread::sleep_for(std::min<typename WaitClock::duration>(milliseconds(20), when - WaitClock::now()));
    }
    return !rkPlatformInterrupt::stopRequested();
}

int wholeSeconds(milliseconds duration)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(duration).count());
}

// A stop request before the timed phase ends the test whatever the step found: aborted, never a
// verdict.
Validation unlessStopped(Validation validation)
{
    return rkPlatformInterrupt::stopRequested() ? Validation::aborted : validation;
}

Validation askVolumes(const rkTestSettings& settings, std::map<std::string, rkRunRecord::VolumeFacts>& facts,
                      Failure& failure)
{
    std::string unanswered;
    switch (rkRunRecord::gatherVolumeFacts(settings.drives, kStallTimeout, facts, unanswered)) {
        case rkRunRecord::Gathered::all:
            return Validation::succeeded;
        case rkRunRecord::Gathered::interrupted:
            return Validation::aborted;
        case rkRunRecord::Gathered::unanswered:
            break;
    }
    const char* const step = "reading its volume's free space";
    failure = {unanswered, rkValidationLines::notAnsweringReason(step, wholeSeconds(kStallTimeout)),
               rkValidationLines::notAnswering(unanswered, step, wholeSeconds(kStallTimeout)), true};
    return Validation::failed;
}

}  // namespace

Failure Failure::reported(const std::string& drive, const std::string& reason)
{
    return {drive, reason, rkValidationLines::failedLine(drive, reason)};
}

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
                failure = Failure::reported(worker.driveName(),
                                            rkValidationLines::failureReason(code, stage, worker.availableMB(),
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
    if (stalled && !succeeded) {
        const std::string drive = worker.activeDrive();
        failure = {drive,
                   rkValidationLines::notAnsweringReason(rkValidationLines::step(worker.activeStage()),
                                                         wholeSeconds(kStallTimeout)),
                   rkValidationLines::stalled(worker.activeStage(), drive, wholeSeconds(kStallTimeout)), true};
        worker.stopWorker(milliseconds(0));
    }
    // Ctrl-C ends the test here whatever the worker said last: a step it cut short is no failure of
    // the drive, and a validation that got to its end is no start.
    if (rkPlatformInterrupt::stopRequested()) {
        if (!stalled) worker.stopWorker(interruptWaitLeft());
        return Validation::aborted;
    }
    return succeeded ? Validation::succeeded : Validation::failed;
}

Validation gatherVolumeFacts(Validation validation, const rkTestSettings& settings,
                             std::map<std::string, rkRunRecord::VolumeFacts>& facts, Failure& failure)
{
    if (validation == Validation::succeeded) return askVolumes(settings, facts, failure);
    if (validation == Validation::failed && !failure.hangs) {
        Failure unanswered;
        askVolumes(settings, facts, unanswered);
    }
    return validation;
}

namespace {

enum class Filled {
    ended,
    stalled,
    interrupted,
    interruptedStuck,  // still in a call on the drive when the interrupt wait ran out
};

// Fills one drive on a thread of its own, so that a drive that stops answering cannot hold the
// tool: a fill whose placeholders make no progress for the stall time is given up on, as is one
// still running when Ctrl-C has given it the interrupt wait. Given up on, the thread keeps what it
// shares and is told to stop: once the drive answers it writes nothing more and ends; placeholders
// it could not remove go with the next validation.
Filled fillOnThread(const std::string& drive, const rkCliThroughputOptions& options, double keepFreeMB,
                    rkDriveFill::Result& result)
{
    struct Filling {
        std::atomic<std::uint64_t> progress{0};
        std::atomic<bool> ended{false};
        rkDriveFill::Result result;
    };
    auto filling = std::make_shared<Filling>();
    rkPlatformThread thread;
    const bool started = thread.start([filling, drive, percent = options.fillPercent, keepFreeMB,
                                       write = options.fillWrite](const std::atomic<bool>& stop) {
        filling->result = rkDriveFill::fill(drive, percent, keepFreeMB, write, &filling->progress, &stop);
        filling->ended.store(true);
    });
    if (!started) {
        result.status = rkDriveFill::Status::failed;
        result.error = "no thread could be started for it";
        return Filled::ended;
    }
    std::uint64_t seen = 0;
    auto movedAt = Clock::now();
    while (!filling->ended.load()) {
        if (rkPlatformInterrupt::stopRequested()) {
            return thread.stop(interruptWaitLeft()) == rkPlatformThread::StopResult::abandoned
                       ? Filled::interruptedStuck
                       : Filled::interrupted;
        }
        if (const std::uint64_t now = filling->progress.load(); now != seen) {
            seen = now;
            movedAt = Clock::now();
        } else if (Clock::now() - movedAt >= kStallTimeout) {
            thread.stop(milliseconds(0));
            return Filled::stalled;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    thread.stop();
    result = filling->result;
    return Filled::ended;
}

}  // namespace

Validation fillDrives(const rkCliThroughputOptions& options, const rkTestSettings& settings, const rkRunRecord& record,
                      rkCliConsole& console, std::map<std::string, double>& percentFull, Failure& failure)
{
    if (options.fillPercent == 0) return Validation::succeeded;
    for (const rkDriveConfig& config : settings.drives) {
        if (!config.isConfigured() || config.isIgnored()) continue;
        const std::string drive = config.driveNameText();
        double requiredMB = 0.0;
        for (const auto& checked : record.validation())
            if (checked.drive == drive) requiredMB = checked.requiredMB;
        console.line(rkFormat("Filling drive %s to %u %% with placeholders...", rkCliEscaped(drive).c_str(),
                              options.fillPercent));
        rkDriveFill::Result result;
        switch (fillOnThread(drive, options, requiredMB, result)) {
            case Filled::ended:
                break;
            case Filled::interrupted:
                return Validation::aborted;
            case Filled::interruptedStuck:
                // Not asked again to remove its placeholders: they go with the next validation.
                failure.drive = drive;
                failure.hangs = true;
                return Validation::aborted;
            case Filled::stalled: {
                const std::string step = rkFormat("filling the drive to %u %%", options.fillPercent);
                failure = {drive, rkValidationLines::notAnsweringReason(step, wholeSeconds(kStallTimeout)),
                           rkValidationLines::notAnswering(drive, step, wholeSeconds(kStallTimeout)), true};
                return Validation::failed;
            }
        }
        switch (result.status) {
            case rkDriveFill::Status::filled:
                percentFull[drive] = result.percentFull;
                console.line(rkFormat("Drive %s is %.0f %% full (%.0f MB of placeholders)", rkCliEscaped(drive).c_str(),
                                      result.percentFull,
                                      static_cast<double>(result.placeholderBytes) / rkTestDataLayout::kBytesPerMB));
                continue;
            case rkDriveFill::Status::stopped:
                return Validation::aborted;
            case rkDriveFill::Status::unsupported:
                failure = Failure::reported(drive, rkFormat("filling the drive to %u %%: %s (--fill-write fills it "
                                                            "by writing)",
                                                            options.fillPercent, result.error.c_str()));
                break;
            case rkDriveFill::Status::failed:
                failure = Failure::reported(
                    drive, rkFormat("filling the drive to %u %%: %s", options.fillPercent, result.error.c_str()));
                break;
        }
        return Validation::failed;
    }
    return Validation::succeeded;
}

std::chrono::milliseconds interruptWaitLeft()
{
    static const Clock::time_point deadline = Clock::now() + kInterruptWait;
    return std::max(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()), milliseconds(0));
}

std::optional<std::chrono::milliseconds> interruptCut()
{
    if (!rkPlatformInterrupt::stopRequested()) return std::nullopt;
    return interruptWaitLeft();
}

Watched watchedCall(std::function<void()> call)
{
    struct Calling {
        rkPlatformProgress progress;
        std::atomic<bool> returned{false};
    };
    auto calling = std::make_shared<Calling>();
    rkPlatformThread thread;
    const bool started = thread.start([calling, call = std::move(call)](const std::atomic<bool>&) {
        calling->progress.attachToThisThread();
        call();
        rkPlatformProgress::detachFromThisThread();
        calling->returned.store(true);
    });
    if (!started) return Watched::stalled;
    while (!calling->returned.load()) {
        if (rkPlatformInterrupt::stopRequested())
            return thread.stop(interruptWaitLeft()) == rkPlatformThread::StopResult::ended ? Watched::returned
                                                                                           : Watched::interrupted;
        if (calling->progress.sinceLastBeat() >= kStallTimeout) {
            thread.stop(milliseconds(0));
            return Watched::stalled;
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
    thread.stop();
    return Watched::returned;
}

void removeFills(const rkCliThroughputOptions& options, const rkTestSettings& settings,
                 const std::vector<std::string>& silent)
{
    if (options.fillPercent == 0) return;
    std::vector<std::string> roots;
    for (const rkDriveConfig& config : settings.drives)
        if (config.isConfigured() && !config.isIgnored() &&
            std::find(silent.begin(), silent.end(), config.driveNameText()) == silent.end())
            roots.push_back(config.driveNameText());
    // A drive that no longer answers keeps its placeholders for the next validation to remove:
    // the tool does not wait on it past a stream's stop time, nor past the interrupt wait.
    const milliseconds wait = rkPlatformInterrupt::stopRequested() ? interruptWaitLeft() : milliseconds(kStallTimeout);
    if (roots.empty() || wait == milliseconds(0)) return;
    rkPlatformBoundedCall::run(
        [roots] {
            for (const auto& root : roots) rkDriveFill::remove(root);
        },
        wait);
}

void readHealth(const rkTestSettings& settings, const rkSmartctlCall& smartctl, rkCliConsole& console,
                rkRunRecord::HealthByDrive& health, std::map<std::string, std::string>& problems)
{
    for (const rkDriveConfig& config : settings.drives) {
        if (!config.isConfigured() || config.isIgnored()) continue;
        const std::string drive = config.driveNameText();
        // A drive that hangs while its mount is looked up has no health data; validation has
        // already judged whether it answers.
        auto disks = std::make_shared<std::vector<rkDriveHealth>>();
        const auto result = rkPlatformBoundedCall::run(
            [disks, drive, smartctl] { *disks = rkDriveHealthReader::healthOf(drive, smartctl); },
            kStallTimeout + rkDriveHealthReader::kTimeout);
        // A call given up on still owns its copy; only one that returned is read.
        const std::vector<rkDriveHealth> found =
            result == rkPlatformBoundedCall::Result::returned ? *disks : std::vector<rkDriveHealth>();
        health[drive] = found;
        console.line("Health of " + rkCliEscaped(drive) + ": " + rkCliEscaped(rkDriveHealthReader::summaryOf(found)));
        for (const auto& disk : found)
            if (disk.known) console.line("  " + rkCliEscaped(disk.details()));
        if (const std::string problem = rkDriveHealthReader::problemOf(found); !problem.empty())
            problems[drive] = "disk health: " + problem;
    }
}

void noteRetention(rkRunRecord& record, const std::vector<rkCliDriveArgument>& drives)
{
    for (const auto& drive : drives)
        if (drive.retentionDays > 0) record.noteRetention(drive.root, drive.retentionDays);
}

Prepared prepareDrives(const rkCliThroughputOptions& options, const rkTestSettings& settings,
                       const std::shared_ptr<rkDriveLocks>& locks, rkRunRecord& record, rkCliConsole& console)
{
    Prepared prepared;
    rkValidationWorker worker(settings, rkCliValidationPauses, locks);
    prepared.validation = validate(worker, record, console, prepared.failure);
    std::map<std::string, double> percentFull;
    if (prepared.validation == Validation::succeeded)
        prepared.validation =
            unlessStopped(fillDrives(options, settings, record, console, percentFull, prepared.failure));
    // After the old test data has gone and before the timed phase: the free space the test starts
    // with.
    std::map<std::string, rkRunRecord::VolumeFacts> facts;
    prepared.validation = unlessStopped(gatherVolumeFacts(prepared.validation, settings, facts, prepared.failure));
    record.notePlan(settings.drives, facts);
    noteRetention(record, options.drives);
    record.noteFill(options.fillPercent, percentFull);
    if (prepared.validation != Validation::succeeded) return prepared;
    rkRunRecord::HealthByDrive health;
    readHealth(settings, rkDriveHealthReader::systemSmartctl(), console, health, prepared.unhealthy);
    record.noteHealth(health);
    if (rkPlatformInterrupt::stopRequested()) {
        prepared.validation = Validation::aborted;
        return prepared;
    }
    // The last look before the timed phase: a stop that came at any step before it ends the test.
    prepared.validation = unlessStopped(waitForStart(options, console, prepared.failure));
    return prepared;
}

Validation waitForStart(const rkCliThroughputOptions& options, rkCliConsole& console, Failure& failure)
{
    if (!options.startAt) return Validation::succeeded;
    using SystemClock = std::chrono::system_clock;
    const SystemClock::time_point startAt = *options.startAt;
    const std::string shown = rkCliEscaped(options.startAtText);
    if (SystemClock::now() >= startAt) {
        failure.result =
            "Error. The drives were ready only after the start time " + shown + ": the timed phase did not start";
        return Validation::failed;
    }
    const auto left = std::chrono::ceil<std::chrono::seconds>(startAt - SystemClock::now());
    console.line(
        rkFormat("Waiting for the start at %s (in %lld s)...", shown.c_str(), static_cast<long long>(left.count())));
    // On the wall clock, as the other hosts' starts are: a clock set while waiting moves the start.
    return waitOn<SystemClock>(startAt) ? Validation::succeeded : Validation::aborted;
}

int endWithoutRun(Validation validation, const Failure& failure, rkRunRecord& record, rkCliConsole& console)
{
    if (validation == Validation::aborted) {
        record.finishWithoutRun(rkRunOutcome::aborted, rkRunCompletionText::status(rkRunCompletion::aborted), "");
    } else {
        // The last line, the page and the JSON all name the drive, the step and its figures.
        record.finishWithoutRun(rkRunOutcome::validationFailed, rkRunCompletionText::status(rkRunCompletion::aborted),
                                failure.result.empty() ? rkValidationLines::kFailed : failure.result);
        if (!failure.drive.empty()) record.noteValidationFailure(failure.drive, failure.reason);
    }
    for (const std::string& line : rkCliClosingLines(record)) console.line(line);
    return validation == Validation::aborted ? rkCliExitAborted : rkCliExitValidation;
}

bool waitUntil(Clock::time_point when)
{
    return waitOn<Clock>(when);
}

bool writeReport(const std::string& target, const std::function<std::string()>& text, const rkCliStreams& streams,
                 milliseconds stallTimeout)
{
    if (target.empty()) return true;
    auto writing = std::make_shared<std::pair<bool, std::string>>(false, std::string());
    auto progress = std::make_shared<rkPlatformWholeFile::Progress>();
    const auto result = rkPlatformBoundedCall::run(
        [writing, progress, target, content = text(), out = streams.out] {
            writing->first = rkCliReportFile::write(target, content, writing->second, out, progress.get());
        },
        stallTimeout, [progress] { return progress->steps(); });
    if (result == rkPlatformBoundedCall::Result::returned && writing->first) return true;
    // A write given up on may still be running: only one that returned has left its reason.
    std::string error;
    if (result == rkPlatformBoundedCall::Result::returned) {
        error = writing->second;
    } else {
        error = result == rkPlatformBoundedCall::Result::interrupted
                    ? "interrupted"
                    : rkFormat("the drive does not answer (no progress for %d s)", wholeSeconds(stallTimeout));
        // The write puts nothing in place from now on; a temporary file it has named goes now if the
        // drive lets it, else with the write's own call.
        const std::string temporary = progress->giveUp();
        const milliseconds wait = rkPlatformInterrupt::stopRequested() ? interruptWaitLeft() : kInterruptWait;
        if (!temporary.empty() && wait > milliseconds(0))
            rkPlatformBoundedCall::run([temporary] { rkPlatformWholeFile::Progress::remove(temporary); }, wait);
    }
    rkCliErrorLine::print(streams.err, rkCliExitReport,
                          "unable to write the report to " + rkCliEscaped(target) + ": " + error);
    return false;
}

}  // namespace rkCliTestSteps
