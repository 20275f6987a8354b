#include "runs/rkPreRunFill.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "common/rkUtilsFormat.h"
#include "drives/rkDriveFill.h"
#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformBoundedCall.h"
#include "platform/rkPlatformThread.h"
#include "runs/rkPreRunReceiver.h"
#include "runs/rkPreRunRules.h"
#include "runs/rkRunRecord.h"

namespace rkPreRun {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

enum class Filled {
    ended,
    stalled,
    interrupted,
    interruptedStuck,  // still in a call on the drive when the interrupt wait ran out
};

// Fills one drive on a thread of its own, so that a drive that stops answering cannot hold the
// program: a fill whose placeholders make no progress for the stall time is given up on, as is one
// still running when a stop request has given it the interrupt wait. Given up on, the thread keeps
// what it shares and is told to stop: once the drive answers it writes nothing more and ends;
// placeholders it could not remove go with the next validation.
Filled fillOnThread(const std::string& drive, const rkPreRunOptions& options, double keepFreeMB,
                    rkPreRunReceiver& receiver, rkDriveFill::Result& result)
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
        const bool stopped = rkPreRunRules::stopRequested();
        if (stopped || (options.stop && options.stop->load())) {
            // The steps' own stop gets the same short wait as the program's.
            const milliseconds wait = stopped ? rkPreRunRules::interruptWaitLeft() : rkPreRunRules::kInterruptWait;
            return thread.stop(wait) == rkPlatformThread::StopResult::abandoned ? Filled::interruptedStuck
                                                                                : Filled::interrupted;
        }
        if (const std::uint64_t now = filling->progress.load(); now != seen) {
            seen = now;
            movedAt = Clock::now();
            receiver.filling(drive, now);
        } else if (Clock::now() - movedAt >= rkPreRunRules::kStallTimeout) {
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

rkPreRunOutcome fillDrives(const rkPreRunOptions& options, const rkTestSettings& settings, const rkRunRecord& record,
                           rkPreRunReceiver& receiver, std::map<std::string, double>& percentFull,
                           rkPreRunFailure& failure)
{
    if (options.fillPercent == 0) return rkPreRunOutcome::succeeded;
    for (const rkDriveConfig& config : settings.drives) {
        if (!config.isConfigured() || config.isIgnored()) continue;
        const std::string drive = config.driveNameText();
        double requiredMB = 0.0;
        for (const auto& checked : record.validation())
            if (checked.drive == drive) requiredMB = checked.requiredMB;
        receiver.line(rkFormat("Filling drive %s to %u %% with placeholders...", receiver.shown(drive).c_str(),
                               options.fillPercent));
        rkDriveFill::Result result;
        switch (fillOnThread(drive, options, requiredMB, receiver, result)) {
            case Filled::ended:
                break;
            case Filled::interrupted:
                return rkPreRunOutcome::aborted;
            case Filled::interruptedStuck:
                // Not asked again to remove its placeholders: they go with the next validation.
                failure.drive = drive;
                failure.hangs = true;
                return rkPreRunOutcome::aborted;
            case Filled::stalled:
                failure =
                    rkPreRunFailure::notAnswering(drive, rkFormat("filling the drive to %u %%", options.fillPercent));
                receiver.stall(failure);
                return rkPreRunOutcome::failed;
        }
        switch (result.status) {
            case rkDriveFill::Status::filled:
                percentFull[drive] = result.percentFull;
                receiver.line(rkFormat("Drive %s is %.0f %% full (%.0f MB of placeholders)",
                                       receiver.shown(drive).c_str(), result.percentFull,
                                       static_cast<double>(result.placeholderBytes) / rkTestDataLayout::kBytesPerMB));
                continue;
            case rkDriveFill::Status::stopped:
                return rkPreRunOutcome::aborted;
            case rkDriveFill::Status::unsupported:
                failure =
                    rkPreRunFailure::reported(drive, rkFormat("filling the drive to %u %%: %s (--fill-write fills "
                                                              "it by writing)",
                                                              options.fillPercent, result.error.c_str()));
                break;
            case rkDriveFill::Status::failed:
                failure = rkPreRunFailure::reported(
                    drive, rkFormat("filling the drive to %u %%: %s", options.fillPercent, result.error.c_str()));
                break;
        }
        receiver.failure(failure);
        return rkPreRunOutcome::failed;
    }
    return rkPreRunOutcome::succeeded;
}

void removeFills(const rkPreRunOptions& options, const rkTestSettings& settings, const std::vector<std::string>& silent)
{
    if (options.fillPercent == 0) return;
    std::vector<std::string> roots;
    for (const rkDriveConfig& config : settings.drives)
        if (config.isConfigured() && !config.isIgnored() &&
            std::find(silent.begin(), silent.end(), config.driveNameText()) == silent.end())
            roots.push_back(config.driveNameText());
    // A drive that no longer answers keeps its placeholders for the next validation to remove: the
    // program does not wait on it past a stream's stop time, nor past the interrupt wait.
    const milliseconds wait = rkPreRunRules::waitLeft();
    if (roots.empty() || wait == milliseconds(0)) return;
    rkPlatformBoundedCall::run(
        [roots] {
            for (const auto& root : roots) rkDriveFill::remove(root);
        },
        wait);
}

}  // namespace rkPreRun
