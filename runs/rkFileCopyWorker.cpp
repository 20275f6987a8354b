#include "runs/rkFileCopyWorker.h"

#include <thread>

#include "drives/rkStorageSpace.h"
#include "drives/rkUtilsFileSystem.h"
#include "engine/rkTestDataLayout.h"
#include "engine/rkUtilsFormat.h"
#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformFileSystem.h"
#include "platform/rkPlatformPath.h"

struct rkFileCopyWorker::Context {
    std::string sourceDrive;
    std::string destinationDrive;
    std::uint32_t fileSizeMB;
    Pauses pauses;
    std::shared_ptr<rkWorkerChannel> channel;
    Results results;
};

namespace {

using Worker = rkFileCopyWorker;

class Run {
public:
    Run(Worker::Context& context, const std::atomic<bool>& stop) : c_(context), r_(context.results), stop_(stop) {}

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
    void pause() const { std::this_thread::sleep_for(c_.pauses.afterStage); }

    void report(std::int32_t stage, int code)
    {
        r_.stage.store(stage);
        c_.channel->send(code);
    }

    bool hasRoom(double freeMB) const
    {
        return static_cast<double>(c_.fileSizeMB) * (sameFileSystem() ? 2 : 1) + rkStorageSpace::kReserveMB <= freeMB;
    }

    // Source file and copy then share one file system's free space: it needs room for both.
    bool sameFileSystem() const
    {
        std::uint64_t source = 0, destination = 0;
        return rkPlatformFileSystem::deviceId(c_.sourceDrive, source) &&
               rkPlatformFileSystem::deviceId(c_.destinationDrive, destination) && source == destination;
    }

    static bool makeFolder(const std::string& path)
    {
        rkTestDataLayout::createFolderIfMissing(path);
        return rkUtilsFileSystem::pathExists(path);
    }

    void body()
    {
        bool failed = false;
        r_.sourceFreeMB = r_.destinationFreeMB = 0.0;
        report(Worker::kStageStart, Worker::kProgress);
        pause();

        if (stopRequested()) {
            failed = true;
        } else {
            report(Worker::kStageSourceSpace, Worker::kProgress);
            pause();
            r_.sourceFreeMB = rkStorageSpace::availableMB(c_.sourceDrive);
            if (!hasRoom(r_.sourceFreeMB)) {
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
            if (!hasRoom(r_.destinationFreeMB)) {
                failed = true;
                report(Worker::kStageDestinationSpace, Worker::kDestinationSpace);
            }
        }

        std::string sourceFile;
        std::string destinationFile;
        if (stopRequested()) {
            failed = true;
        } else if (!failed) {
            report(Worker::kStageFiles, Worker::kProgress);
            pause();
            failed = !createFiles(sourceFile, destinationFile);
        }

        if (stopRequested()) {
            failed = true;
        } else if (!failed) {
            r_.copyStartTime = rkPlatformClock::localNow();
            r_.copyStartStamp.markNow();
            const auto fineStart = std::chrono::steady_clock::now();
            report(Worker::kStageCopy, Worker::kProgress);
            if (!rkPlatformFileSystem::copyFile(sourceFile, destinationFile, &stop_)) {
                failed = true;
                // A copy cut short by a stop is no failure to report: the receiver is gone.
                if (!stopRequested()) report(Worker::kStageCopy, Worker::kCopyFailed);
            }
            r_.copyDuration = std::chrono::steady_clock::now() - fineStart;
            r_.copyEndStamp.markNow();
            r_.copyEndTime = rkPlatformClock::localNow();
        }

        if (!stopRequested() && !failed) report(Worker::kStageFinished, Worker::kProgress);
    }

    // Writes the source file and makes the destination folder; false once a failure is reported.
    bool createFiles(std::string& sourceFile, std::string& destinationFile)
    {
        bool ok = true;
        const std::string sourceFolder = rkTestDataLayout::testDataRoot(c_.sourceDrive);
        if (!makeFolder(sourceFolder)) {
            report(Worker::kStageFiles, Worker::kSourceFolder);
            return false;
        }
        sourceFile = rkFormat("%s" RK_PATH_SEP "%s", sourceFolder.c_str(), Worker::kSourceFileName);
        if (rkUtilsFileSystem::pathExists(sourceFile)) rkUtilsFileSystem::deleteAFile(sourceFile);

        rkPlatformFile file;
        if (!file.open(sourceFile, rkPlatformFile::Mode::createForWrite)) {
            ok = false;
            report(Worker::kStageFiles, Worker::kSourceFile);
        } else {
            static const char block[Worker::kBlockBytes] = {};
            const std::uint32_t blocks = c_.fileSizeMB * 1024;
            for (std::uint32_t i = 0; i < blocks && !stopRequested(); ++i) file.write(block, sizeof block);
            file.close();
        }

        const std::string destinationFolder = rkTestDataLayout::testDataRoot(c_.destinationDrive);
        if (!makeFolder(destinationFolder)) {
            report(Worker::kStageFiles, Worker::kDestinationFolder);
            return false;
        }
        destinationFile = rkFormat("%s" RK_PATH_SEP "%s", destinationFolder.c_str(), Worker::kDestinationFileName);
        return ok;
    }

    Worker::Context& c_;
    Worker::Results& r_;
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

rkFileCopyWorker::~rkFileCopyWorker()
{
    stopWorker();
}

void rkFileCopyWorker::start(std::shared_ptr<rkWorkerChannel> channel)
{
    stopWorker();
    context_->channel = std::move(channel);
    thread_.start([context = context_](const std::atomic<bool>& stop) { Run(*context, stop)(); });
}

rkPlatformThread::StopResult rkFileCopyWorker::stopWorker()
{
    return thread_.stop();
}

const rkFileCopyWorker::Results& rkFileCopyWorker::results() const
{
    return context_->results;
}

std::int32_t rkFileCopyWorker::copyTimeMs(const Results& results)
{
    return results.copyEndStamp.millisecondsSince(results.copyStartStamp);
}

double rkFileCopyWorker::transferRateMBps(const Results& results, std::uint32_t fileSizeMB)
{
    return transferRate(fileSizeMB, copyTimeMs(results), results.copyDuration);
}

double rkFileCopyWorker::transferRate(std::uint32_t fileSizeMB, std::int32_t copyTimeMs,
                                      std::chrono::steady_clock::duration fineDuration)
{
    if (copyTimeMs > 0) return static_cast<double>(fileSizeMB) * 1000.0 / copyTimeMs;
    const double seconds = std::chrono::duration<double>(fineDuration).count();
    return seconds > 0.0 ? static_cast<double>(fileSizeMB) / seconds : 0.0;
}
