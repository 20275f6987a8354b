/*
 * Runs the file copy test as one chain of stages on a worker thread: hold both drives, check the
 * free space of each, write a source file of zeros, copy it between time stamps, report the end. A
 * failure skips the later stages; a stop skips them too, without the finishing report. The worker
 * object and its thread share one Context, through which settings go in and results come out.
 */
#include "runs/rkFileCopyWorker.h"

#include "drives/rkDriveLocks.h"
#include "drives/rkStorageSpace.h"
#include "engine/rkStreamReserve.h"
#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformWriteBehind.h"
#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformFileSystem.h"
#include "platform/rkPlatformFolder.h"

// Owned jointly by the worker object and the running thread, so it lasts until both have let go.
// The lock object is part of it and lasts as long.
struct rkFileCopyWorker::Context {
    std::string sourceDrive;
    std::string destinationDrive;
    std::uint32_t fileSizeMB;
    Pauses pauses;
    Results results;
    rkDriveLocks locks;
};

namespace {

using Worker = rkFileCopyWorker;

class Run {
public:
    Run(Worker::Context& context, const rkPlatformWorker::Link& link, const std::atomic<bool>& stop)
        : c_(context), r_(context.results), link_(link), stop_(stop)
    {}

    // An exception from any step becomes a report, so the receiver still learns that the test is
    // over. The stage says finished as after a good copy; only the code tells the two apart.
    void operator()()
    {
        try {
            body();
        } catch (...) {
            report(Worker::kStageFinished, Worker::kException);
        }
    }

private:
    bool stopRequested() const { return stop_.load(std::memory_order_relaxed); }
    void pause() const { link_.pause(c_.pauses.afterStage); }

    // The stage is stored before the report goes out, so a receiver handling it never reads an
    // older stage.
    void report(std::int32_t stage, int code)
    {
        r_.stage.store(stage);
        link_.report(code);
    }

    // The reserve must stay free on top of what the test writes; an exact fit passes.
    static bool hasRoom(double freeMB, double needMB) { return needMB + rkStreamReserve::kMB <= freeMB; }

    // What the test writes on each drive: where source file and copy share one file system's free
    // space, room for both.
    double neededMB() const
    {
        // A 1000 MB file needs 2000 MB when both ids are found and equal, otherwise 1000 MB on
        // each drive. A drive whose id is not found counts as a separate file system.
        std::uint64_t source = 0, destination = 0;
        const bool oneFileSystem = rkPlatformFileSystem::deviceId(c_.sourceDrive, source) &&
                                   rkPlatformFileSystem::deviceId(c_.destinationDrive, destination) &&
                                   source == destination;
        return static_cast<double>(c_.fileSizeMB) * (oneFileSystem ? 2 : 1);
    }

    // Both drives are held for the whole test, before anything is written or removed.
    bool lockDrives()
    {
        for (const std::string* drive : {&c_.sourceDrive, &c_.destinationDrive}) {
            if (c_.locks.lock(*drive)) continue;
            r_.busyDrive = *drive;
            report(Worker::kStageStart, Worker::kDriveInUse);
            return false;
        }
        return true;
    }

    void body()
    {
        bool failed = false;
        r_.sourceFreeMB = r_.destinationFreeMB = 0.0;
        report(Worker::kStageStart, Worker::kProgress);
        if (!lockDrives()) return;
        const double needMB = neededMB();
        pause();

        if (stopRequested()) {
            failed = true;
        } else {
            report(Worker::kStageSourceSpace, Worker::kProgress);
            pause();
            r_.sourceFreeMB = rkStorageSpace::availableMB(c_.sourceDrive);
            if (!hasRoom(r_.sourceFreeMB, needMB)) {
                failed = true;
                report(Worker::kStageSourceSpace, Worker::kSourceSpace);
            }
        }

        if (stopRequested()) {
            failed = true;
        } else if (!failed) {
            report(Worker::kStageDestinationSpace, Worker::kProgress);
            pause();
            r_.destinationFreeMB = rkStorageSpace::availableMB(c_.destinationDrive);
            if (!hasRoom(r_.destinationFreeMB, needMB)) {
                failed = true;
                report(Worker::kStageDestinationSpace, Worker::kDestinationSpace);
            }
        }

        // Declared outside the branch, so the folders createFiles opens are still there for the
        // copy.
        rkPlatformFolder sourceFolder, destinationFolder;
        if (stopRequested()) {
            failed = true;
        } else if (!failed) {
            report(Worker::kStageFiles, Worker::kProgress);
            pause();
            failed = !createFiles(sourceFolder, destinationFolder);
        }

        if (stopRequested()) {
            failed = true;
        } else if (!failed) {
            // Stamped before the report, because the receiver prints the start time while handling
            // it. Local time is for display, the monotonic milliseconds give the copy time, and
            // the steady clock serves the rate when those show no positive time.
            r_.copyStartTime = rkPlatformClock::localNow();
            r_.copyStartMs = rkPlatformClock::monotonicMs();
            const auto fineStart = std::chrono::steady_clock::now();
            report(Worker::kStageCopy, Worker::kProgress);
            // The copy returns once its data is on the destination drive, so the time is the drives'.
            if (!rkPlatformFileSystem::copyFile(sourceFolder, Worker::kSourceFileName, destinationFolder,
                                                Worker::kDestinationFileName, &stop_)) {
                failed = true;
                // A copy cut short by a stop is no failure to report: the receiver is gone.
                if (!stopRequested()) report(Worker::kStageCopy, Worker::kCopyFailed);
            }
            // The end is stamped after a failed copy too; after a good one it must precede the
            // finishing report, which prints it.
            r_.copyDuration = std::chrono::steady_clock::now() - fineStart;
            r_.copyEndMs = rkPlatformClock::monotonicMs();
            r_.copyEndTime = rkPlatformClock::localNow();
        }

        if (!stopRequested() && !failed) report(Worker::kStageFinished, Worker::kProgress);
    }

    // Writes the source file and opens both test-data folders; false once a failure is reported.
    // The source file is on its drive and out of the cache afterwards, so the copy reads the drive.
    bool createFiles(rkPlatformFolder& sourceFolder, rkPlatformFolder& destinationFolder)
    {
        bool ok = true;
        if (!rkTestDataLayout::openTestDataRoot(c_.sourceDrive, sourceFolder)) {
            report(Worker::kStageFiles, Worker::kSourceFolder);
            return false;
        }
        rkPlatformFile file;
        if (!file.open(sourceFolder, Worker::kSourceFileName, rkPlatformFile::Mode::createForWrite)) {
            ok = false;
            report(Worker::kStageFiles, Worker::kSourceFile);
        } else {
            static const char block[Worker::kBlockBytes] = {};
            // One MB is 1024 blocks of kBlockBytes; the largest size, 65000 MB, gives 66,560,000
            // blocks, which fits 32 bits.
            const std::uint32_t blocks = c_.fileSizeMB * 1024;
            rkPlatformWriteBehind writeBehind;
            // A stop leaves the file short and the function may still return true; body asks for a
            // stop again before it copies.
            for (std::uint32_t i = 0; i < blocks && !stopRequested(); ++i) {
                file.write(block, sizeof block);
                writeBehind.wrote(file, sizeof block);
            }
            writeBehind.finish(file);
            file.close();
        }

        if (!rkTestDataLayout::openTestDataRoot(c_.destinationDrive, destinationFolder)) {
            report(Worker::kStageFiles, Worker::kDestinationFolder);
            return false;
        }
        return ok;
    }

    Worker::Context& c_;
    Worker::Results& r_;
    const rkPlatformWorker::Link& link_;
    const std::atomic<bool>& stop_;
};

}  // namespace

rkFileCopyWorker::rkFileCopyWorker(const std::string& sourceDrive, const std::string& destinationDrive,
                                   std::uint32_t fileSizeMB, Pauses pauses)
    : fileSizeMB_(fileSizeMB), context_(std::make_shared<Context>())
{
    context_->sourceDrive = sourceDrive;
    context_->destinationDrive = destinationDrive;
    context_->fileSizeMB = fileSizeMB;
    context_->pauses = pauses;
    context_->results.copyStartTime = context_->results.copyEndTime = rkPlatformClock::localNow();
}

void rkFileCopyWorker::start(std::shared_ptr<rkWorkerChannel> channel)
{
    // The lambda holds its own reference to the context, so the results stay valid for the thread
    // even if the worker object goes first.
    startWorker(std::move(channel),
                [context = context_](const Link& link, const std::atomic<bool>& stop) { Run(*context, link, stop)(); });
}

const rkFileCopyWorker::Results& rkFileCopyWorker::results() const
{
    return context_->results;
}

std::int32_t rkFileCopyWorker::copyTimeMs(const Results& results)
{
    // Before a copy both stamps are 0 and so is the time. The 32-bit result holds a little under
    // 25 days.
    return static_cast<std::int32_t>(results.copyEndMs - results.copyStartMs);
}

double rkFileCopyWorker::transferRateMBps(const Results& results, std::uint32_t fileSizeMB)
{
    return transferRate(fileSizeMB, copyTimeMs(results), results.copyDuration);
}

double rkFileCopyWorker::transferRate(std::uint32_t fileSizeMB, std::int32_t copyTimeMs,
                                      std::chrono::steady_clock::duration fineDuration)
{
    // Dividing only by a positive time keeps inf and negative rates out. 1 MB with 0 ms on the
    // stamps but 0.5 ms on the finer measure gives 2000 MB/s; with neither positive the rate is 0.
    if (copyTimeMs > 0) return static_cast<double>(fileSizeMB) * 1000.0 / copyTimeMs;
    const double seconds = std::chrono::duration<double>(fineDuration).count();
    return seconds > 0.0 ? static_cast<double>(fileSizeMB) / seconds : 0.0;
}
