#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "drives/rkTestMode.h"
#include "drives/rkValidationWorker.h"
#include "engine/rkCameraStream.h"
#include "runs/rkThroughputRun.h"
#include "platform/rkPlatformClock.h"
#include "platform/rkPlatformFile.h"
#include "support/rkReportRecorder.h"
#include "support/rkTestFolder.h"

namespace fs = std::filesystem;

// A FIFO standing where the tool opens its file blocks the open until someone opens the other end:
// a drive that stalls in a system call that does not return.
namespace {

// Files the tool writes replace whatever stands at their name, so a FIFO there never stalls them.
// Instead the lock taken right after their open waits on a FIFO first: the same stall, in the
// same place.
std::string stallFifo;

int stallingLock(int handle, int operation)
{
    const int pipe = ::open(stallFifo.c_str(), O_RDONLY);
    if (pipe >= 0) ::close(pipe);
    return ::flock(handle, operation);
}

// Stalls only the files below stalledRoot, so a healthy drive beside it keeps writing.
std::string stalledRoot;

int stallingLockBelowRoot(int handle, int operation)
{
    std::error_code error;
    const fs::path opened = fs::read_symlink("/proc/self/fd/" + std::to_string(handle), error);
    if (!error && opened.string().rfind(stalledRoot, 0) == 0) return stallingLock(handle, operation);
    return ::flock(handle, operation);
}

// Lets a thread stalled in stallingLock go on.
void releaseStall()
{
    const int fd = ::open(stallFifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
}

std::atomic<int> minute{7};

rkPlatformClock::LocalTime scriptedTime()
{
    return {2016, 4, 2, 5, 14, minute.load(), 1, 0};
}

class StalledDrive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writer released into a FIFO whose reader has gone must get an error, not the signal.
        signal(SIGPIPE, SIG_IGN);
        minute = 7;
        rkPlatformClock::setLocalTimeSource(&scriptedTime);
    }
    void TearDown() override
    {
        rkPlatformClock::setLocalTimeSource(nullptr);
        rkPlatformFile::setLockCall(nullptr);
    }

    static void makeFifo(const fs::path& path)
    {
        fs::create_directories(path.parent_path());
        ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
    }

    // Waits until a thread of this process sleeps in the open of a FIFO, as the kernel reports it.
    // Where the kernel does not tell, a generous pause stands in.
    static void waitUntilBlockedInOpen()
    {
        const auto blocked = [] {
            for (const auto& task : fs::directory_iterator("/proc/self/task")) {
                std::ifstream wchan(task.path() / "wchan");
                std::string where;
                wchan >> where;
                if (where == "wait_for_partner" || where == "fifo_open") return true;
            }
            return false;
        };
        if (!waitUntil(blocked, std::chrono::seconds(10))) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
};

}  // namespace

TEST_F(StalledDrive, AWriterStuckInOpenIsGivenUpAndTheStreamStartsAgain)
{
    rkTestFolder drive, pipes;
    stallFifo = (pipes.path() / "stall").string();
    makeFifo(stallFifo);
    rkPlatformFile::setLockCall(&stallingLock);
    auto stream = std::make_unique<rkCameraStream>("VC_Cam000_TestW", drive.root(), 64);
    stream->startWriter();
    waitUntilBlockedInOpen();
    stream->stopWriter();
    EXPECT_FALSE(stream->isWriterRunning()) << "the role reads idle as soon as stop returns";
    EXPECT_EQ(rkPlatformThread::abandonedStillRunning(), 1);
    EXPECT_EQ(stream->writerFailure(), "The drive did not respond within 5 seconds of the stop");

    rkPlatformFile::setLockCall(nullptr);
    minute = 8;  // the next run writes a file of its own
    stream->startWriter();
    EXPECT_TRUE(waitUntil([&] { return stream->writtenGB() > 0; }));
    stream->stopWriter();
    EXPECT_EQ(stream->writerFailure(), "") << "a new run starts without the old one's failure";
    EXPECT_TRUE(fs::exists(
        drive.path() / "KorvelRecordingTest/VideoStreams2Write/VC_Cam000_TestW/2016/04/05/14/2016040514_08_000.vit"));

    stream.reset();  // the abandoned thread outlives its stream
    releaseStall();
    EXPECT_TRUE(waitUntil([] { return rkPlatformThread::abandonedStillRunning() == 0; }));
}

TEST_F(StalledDrive, AReaderStuckInOpenIsGivenUp)
{
    rkTestFolder drive;
    const fs::path fifo =
        drive.path() / "KorvelRecordingTest/VideoStreams2Read/VC_Cam000_TestR/2010/01/01/00/2010010100_00.vit";
    makeFifo(fifo);
    auto stream = std::make_unique<rkCameraStream>("VC_Cam000_TestR", drive.root(), 64);
    stream->startReader();
    waitUntilBlockedInOpen();
    stream->stopReader();
    EXPECT_FALSE(stream->isReaderRunning());
    EXPECT_EQ(stream->getAverageReadRate(), 0.0);
    stream.reset();
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ::close(fd);  // the reader sees the end of the file, then its stop flag
    EXPECT_TRUE(waitUntil([] { return rkPlatformThread::abandonedStillRunning() == 0; }));
}

TEST_F(StalledDrive, AValidationStuckWritingReadDataIsGivenUp)
{
    rkTestFolder drive, pipes;
    stallFifo = (pipes.path() / "stall").string();
    makeFifo(stallFifo);
    rkPlatformFile::setLockCall(&stallingLock);
    std::vector<rkDriveConfig> plan(1);
    plan[0].applySettings(drive.root(), 1, 64, false);
    const rkValidationPauses noPauses{std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                                      std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
    auto worker = std::make_unique<rkValidationWorker>(rkTestSettings{plan, 1, rkTestMode::read}, noPauses);
    {
        rkReportRecorder<int> recorder([&](int) { return worker->stage(); });
        worker->start(recorder.channel());
        ASSERT_TRUE(recorder.runUntil([&] { return !recorder.records.empty() && recorder.records.back() == 3; }));
        waitUntilBlockedInOpen();
        recorder.channel()->close();
        EXPECT_EQ(worker->stopWorker(), rkPlatformThread::StopResult::abandoned);
    }
    worker.reset();
    plan.clear();
    releaseStall();  // it writes its data, reports to nobody and ends
    EXPECT_TRUE(waitUntil([] { return rkPlatformThread::abandonedStillRunning() == 0; }));
}

TEST_F(StalledDrive, StoppingManyStalledDrivesTakesOneTimeoutAndEachIsProblem)
{
    rkTestFolder pipes, first, second, third;
    stallFifo = (pipes.path() / "stall").string();
    makeFifo(stallFifo);
    rkPlatformFile::setLockCall(&stallingLock);
    std::vector<rkDriveConfig> plan(3);
    plan[0].applySettings(first.root(), 1, 64, false);
    plan[1].applySettings(second.root(), 1, 64, false);
    plan[2].applySettings(third.root(), 1, 64, false);
    // The run's own rules about the one deadline are shown over scripted streams
    // (ScriptedRun.*); here real stalled threads meet it, for a shorter wait than a stop's.
    const std::chrono::milliseconds stopTimeout{1000};
    {
        rkThroughputRun run(rkTestSettings{plan, 1, rkTestMode::write});
        run.setStopTimeout(stopTimeout);
        run.start();
        ASSERT_TRUE(waitUntil([] {
            int stalled = 0;
            for (const auto& task : fs::directory_iterator("/proc/self/task")) {
                std::ifstream wchan(task.path() / "wchan");
                std::string where;
                wchan >> where;
                stalled += where == "wait_for_partner" || where == "fifo_open";
            }
            return stalled == 3;
        }));
        const auto before = std::chrono::steady_clock::now();
        run.finishTest(false);
        const auto took = std::chrono::steady_clock::now() - before;
        // One after another they would take three timeouts.
        EXPECT_LT(took, 2 * stopTimeout);
        EXPECT_EQ(rkPlatformThread::abandonedStillRunning(), 3);
        for (const auto& row : run.judgedRows()) {
            EXPECT_EQ(row.columns[5], "Problem");
            // The reason tells the wait the drive was given, not the usual stop timeout.
            EXPECT_EQ(row.write.reason, "The drive did not respond within 1 second of the stop");
        }
    }
    plan.clear();
    rkPlatformFile::setLockCall(nullptr);
    for (int i = 0; i < 3; ++i) releaseStall();
    EXPECT_TRUE(waitUntil([] {
        releaseStall();
        return rkPlatformThread::abandonedStillRunning() == 0;
    }));
}

TEST_F(StalledDrive, AHealthyDriveAfterAStalledOneIsJudgedAtItsOwnStop)
{
    rkTestFolder pipes, stalled, healthy;
    stallFifo = (pipes.path() / "stall").string();
    makeFifo(stallFifo);
    stalledRoot = stalled.root();
    rkPlatformFile::setLockCall(&stallingLockBelowRoot);
    std::vector<rkDriveConfig> plan(2);
    plan[0].applySettings(stalled.root(), 1, 64, false);
    plan[1].applySettings(healthy.root(), 1, 64, false);
    {
        rkThroughputRun run(rkTestSettings{plan, 1, rkTestMode::write});
        run.start();
        waitUntilBlockedInOpen();
        ASSERT_TRUE(waitUntil([&] { return plan[1].writer(0)->writtenGB() > 0; }));
        const std::int64_t stopAskedMs = rkPlatformClock::monotonicMs();
        run.finishTest(false);
        const std::int64_t nowMs = rkPlatformClock::monotonicMs();
        const double nowAverage = plan[1].writer(0)->getAverageWriteRate();
        const double movedMB = plan[1].writer(0)->writtenGB() * 1024.0;

        ASSERT_EQ(run.judgedRows().size(), 2u);
        EXPECT_EQ(run.judgedRows()[0].srNo, 1);
        EXPECT_EQ(run.judgedRows()[0].write.reason, "The drive did not respond within 5 seconds of the stop");
        const rkThroughputRun::Direction& judged = run.judgedRows()[1].write;
        EXPECT_EQ(run.judgedRows()[1].srNo, 2);
        EXPECT_EQ(judged.reason, "");
        EXPECT_EQ(run.judgedRows()[1].columns[5], "OK");
        ASSERT_GT(judged.averageMBps, 0.0);
        // The writer moves nothing after its stop, so its average is the moved data over the time
        // since its start, and the judged average tells when it was taken.
        const double judgedAtMs =
            static_cast<double>(nowMs) - (movedMB / nowAverage - movedMB / judged.averageMBps) * 1000.0;
        const auto deadlineMs = static_cast<double>(stopAskedMs + rkPlatformThread::kStopTimeout.count());
        EXPECT_LT(judgedAtMs, deadlineMs) << "judged after waiting for the stalled drive before it";
        EXPECT_GE(judgedAtMs, static_cast<double>(stopAskedMs) - 5.0);
    }
    plan.clear();
    rkPlatformFile::setLockCall(nullptr);
    EXPECT_TRUE(waitUntil([] {
        releaseStall();
        return rkPlatformThread::abandonedStillRunning() == 0;
    }));
}
