#include <chrono>

#include "cli/rkCliCommands.h"
#include "cli/rkCliConsole.h"
#include "platform/rkPlatformInterrupt.h"
#include "cli/rkCliLines.h"
#include "cli/rkCliUsageError.h"
#include "common/rkTaskQueue.h"
#include "common/rkUtilsFormat.h"
#include "runs/rkFileCopyLines.h"
#include "runs/rkFileCopyWorker.h"
#include "runs/rkRunOutcome.h"

namespace {

// How a copy ended: its exit code comes from this alone.
enum class CopyEnd { copied, failed, aborted };

int exitCodeOf(CopyEnd end)
{
    switch (end) {
        case CopyEnd::copied:
            return rkCliExitOk;
        case CopyEnd::aborted:
            return rkCliExitAborted;
        case CopyEnd::failed:
            break;
    }
    return rkCliExitInsufficient;
}

}  // namespace

int rkCliRunCopy(const rkCliCopyOptions& options, rkCliConsole& console)
{
    rkFileCopyWorker worker(options.source, options.destination, options.sizeMB, rkCliCopyPauses);
    rkTaskQueue queue;
    rkFileCopyLines lines;
    int lastCode = 0;
    // A failure can be followed by another (no source file, then no destination folder): every
    // report is shown as it comes, and the closing lines once the worker has ended, after all.
    auto channel = rkWorkerChannel::create(
        [&](int code) {
            const auto before = lines.text;
            lines.apply(code, worker.results(), options.sizeMB);
            rkCliPrintChangedLines(console, before, lines.text, 0, rkFileCopyLines::finish);
            lastCode = code;
        },
        [&](std::function<void()> task) { queue.post(std::move(task)); });
    worker.start(channel);
    // A copy whose data stops moving never ends by itself: its drive hangs.
    bool stalled = false;
    queue.runUntil(
        [&] {
            if (rkPlatformInterrupt::stopRequested() || !worker.isRunning()) return true;
            stalled = worker.sinceProgress() >= rkCliDataStallTimeout;
            return stalled;
        },
        std::chrono::steady_clock::time_point::max());
    channel->close();
    if (stalled) {
        worker.stopWorker(std::chrono::milliseconds(0));
        console.line(rkFormat("Unable to copy the file: a drive does not answer (no data moved for %d s)",
                              static_cast<int>(rkCliDataStallTimeout.count())));
        return exitCodeOf(CopyEnd::failed);
    }
    if (rkPlatformInterrupt::stopRequested() && worker.isRunning()) {
        // Asked to stop now: a worker stuck in a drive is given up within the second.
        worker.stopWorker(std::chrono::milliseconds(500));
        console.line(rkRunOutcome::aborted().status());
        return exitCodeOf(CopyEnd::aborted);
    }
    if (!lines.ended) {
        console.line("Unable to copy the file. Please try again");
        return exitCodeOf(CopyEnd::failed);
    }
    rkCliPrintChangedLines(console, {}, lines.text, rkFileCopyLines::finish);
    const bool copied =
        lastCode == rkFileCopyWorker::kProgress && worker.results().stage.load() == rkFileCopyWorker::kStageFinished;
    return exitCodeOf(copied ? CopyEnd::copied : CopyEnd::failed);
}
