/*
 * Runs the real copy worker on temporary folders and checks its reports, the files it leaves and
 * the texts built from them. Starting a run hands the worker the recorder's channel; for each
 * report the recorder's callback first updates the lines and then keeps the code together with the
 * worker's stage. A test then waits for the worker to end, or stops it midway, before it looks at
 * the files. The rate calculation is checked on its own with fixed figures.
 */
#include "runs/rkFileCopyWorker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/rkPlatformFileSystem.h"
#include "runs/rkFileCopyLines.h"
#include "support/rkReportRecorder.h"
#include "support/rkTestFolder.h"

namespace fs = std::filesystem;
using Worker = rkFileCopyWorker;
using namespace std::chrono_literals;

namespace {

struct Report {
    int code;
    int stage;
    bool operator==(const Report&) const = default;
};

// Lets a failed comparison print the code and stage of each report instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Report& r)
{
    return out << "{" << r.code << ", stage " << r.stage << "}";
}

const Worker::Pauses kNoPauses{0ms};

// One worker with its lines and its recorder. The callback captures this and uses the worker and
// the lines, so the object has to stay where it was built, and both are declared before the
// recorder so that they outlive it.
struct CopyRun {
    CopyRun(const std::string& source, const std::string& destination, std::uint32_t sizeMB)
        : worker(source, destination, sizeMB, kNoPauses), recorder([this](int code) {
              lines.apply(code, worker.results(), worker.fileSizeMB());
              return Report{code, worker.results().stage.load()};
          })
    {
        worker.start(recorder.channel());
    }
    // Waits until the worker no longer runs and returns a copy of the reports recorded so far. A
    // wait that fails is noted, but the reports are still returned for comparison.
    std::vector<Report> untilEnd()
    {
        EXPECT_TRUE(recorder.runUntil([&] { return !worker.isRunning(); }));
        return recorder.records;
    }

    Worker worker;
    rkFileCopyLines lines;
    rkReportRecorder<Report> recorder;
};

}  // namespace

TEST(rkFileCopyWorker, CopiesTheSourceFileAndReportsEveryStage)
{
    rkTestFolder source, destination;
    fs::create_directories(source.path() / "KorvelRecordingTest");
    fs::create_directories(destination.path() / "KorvelRecordingTest");
    writeWholeFile(source.path() / "KorvelRecordingTest/sourceFile.vft", "left over");
    // The old copy is 5 MB and the new one 3 MB, so a copy that overwrote without truncating would
    // show up in the size check below.
    writeWholeFile(destination.path() / "KorvelRecordingTest/destFile.vft", std::string(5 << 20, 'o'));

    CopyRun run(source.root(), destination.root(), 3);
    const std::vector<Report> reports = run.untilEnd();
    const std::vector<Report> expected = {{100, 0}, {100, 1}, {100, 2}, {100, 3}, {100, 4}, {100, 5}};
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(fs::file_size(source.path() / "KorvelRecordingTest/sourceFile.vft"), 3u << 20);
    EXPECT_EQ(fs::file_size(destination.path() / "KorvelRecordingTest/destFile.vft"), 3u << 20);
    EXPECT_GE(run.worker.copyTimeMs(), 0);
    // A copy this small can take 0 ms by the time stamps; the rate must still be a finite number
    // above zero.
    const double rate = run.worker.transferRateMBps();
    EXPECT_TRUE(std::isfinite(rate) && rate > 0) << rate;

    EXPECT_TRUE(run.lines.ended);
    EXPECT_EQ(run.lines.text[rkFileCopyLines::finish], "Test finished");
    EXPECT_EQ(run.lines.text[rkFileCopyLines::time],
              "File copy time = " + std::to_string(run.worker.copyTimeMs()) + " Milli-seconds");
    EXPECT_EQ(run.lines.text[rkFileCopyLines::rate].rfind("Data transfer rate = ", 0), 0u);
}

TEST(rkFileCopyWorker, SameDriveKeepsBothFilesInOneFolder)
{
    rkTestFolder drive;
    CopyRun run(drive.root(), drive.root(), 1);
    EXPECT_EQ(run.untilEnd().back(), (Report{100, 5}));
    EXPECT_EQ(filesBelow(drive.path()),
              (std::vector<std::string>{"KorvelRecordingTest/destFile.vft", "KorvelRecordingTest/sourceFile.vft"}));
}

TEST(rkFileCopyWorker, EachFailureIsReportedInItsStageAndNothingIsCopied)
{
    rkTestFolder good, blocked, noCopy;
    // A file where the test-data folder belongs: no source folder can be made.
    writeWholeFile(blocked.path() / "KorvelRecordingTest", "not a folder");
    // A folder where the copy belongs: the copy fails.
    fs::create_directories(noCopy.path() / "KorvelRecordingTest/destFile.vft");
    // The tail is the last two reports: the one that enters the stage and the failure within that
    // same stage, such as 100 and then 106, both in stage 4.
    struct Case {
        std::string source, destination;
        std::vector<Report> tail;
    };
    const Case cases[] = {
        {"/no/such/drive/", good.root(), {{100, 1}, {101, 1}}},
        {good.root(), "/no/such/drive/", {{100, 2}, {102, 2}}},
        {blocked.root(), good.root(), {{100, 3}, {103, 3}}},
        {good.root(), noCopy.root(), {{100, 4}, {106, 4}}},
    };
    for (const auto& c : cases) {
        CopyRun run(c.source, c.destination, 1);
        const std::vector<Report> reports = run.untilEnd();
        // Guards the step back from the end below, which needs at least two reports.
        ASSERT_GE(reports.size(), 2u);
        EXPECT_EQ(std::vector<Report>(reports.end() - 2, reports.end()), c.tail) << c.source << " -> " << c.destination;
        EXPECT_FALSE(fs::exists(good.path() / "KorvelRecordingTest/destFile.vft"));
        EXPECT_TRUE(run.lines.ended);
        EXPECT_EQ(run.lines.text[rkFileCopyLines::finish], "Unable to copy the file. Please try again");
    }
    EXPECT_TRUE(fs::is_directory(good.path() / "KorvelRecordingTest"))
        << "after a source file that cannot be made, the destination folder is still made";
}

TEST(rkFileCopyWorker, AStopWhileWritingEndsQuietlyWithAShortFile)
{
    rkTestFolder drive;
    std::uint64_t freeBytes = 0;
    ASSERT_TRUE(rkPlatformFileSystem::freeBytesAvailable(drive.root(), freeBytes));
    const std::uint32_t sizeMB = 2048;
    // Room for the source file, its copy on the same drive and 512 MB to spare: 4608 MB. That is
    // more bytes than 32 bits hold, hence the widening before the shift.
    if (freeBytes < (std::uint64_t{sizeMB} + 2048 + 512) << 20) GTEST_SKIP() << "not enough free space";

    CopyRun run(drive.root(), drive.root(), sizeMB);
    // The reports begin at stage 0, so the fourth one means stage 3, in which the source file is
    // written. Its 2048 MB keep the worker busy long enough for the stop to arrive during the
    // writing.
    ASSERT_TRUE(run.recorder.runUntil([&] { return run.recorder.records.size() == 4; }));  // stage 3
    run.recorder.channel()->close();
    // The thread has to be over before the file is measured, or its size could still grow.
    EXPECT_EQ(run.worker.stopWorker(), rkPlatformThread::StopResult::ended);
    EXPECT_EQ(run.recorder.records.back(), (Report{100, 3}));
    EXPECT_LT(fs::file_size(drive.path() / "KorvelRecordingTest/sourceFile.vft"), std::uint64_t{sizeMB} << 20);
    EXPECT_FALSE(fs::exists(drive.path() / "KorvelRecordingTest/destFile.vft"));
}

TEST(rkFileCopyWorker, TransferRateNeverReadsInfNanOrNegative)
{
    using std::chrono::microseconds;
    // Size in MB, milliseconds by the stamps, the finer duration and the expected rate. In the
    // second case 1 MB in 500 microseconds gives 2000 MB / s; with no usable duration at all the
    // rate is 0 rather than a division by zero.
    const std::tuple<std::uint32_t, std::int32_t, microseconds, double> cases[] = {
        {1024, 8000, microseconds(7999999), 128.0},  // the stamps decide when they can
        {1, 0, microseconds(500), 2000.0},           // too fast for the stamps
        {1, -3, microseconds(1000), 1000.0},         // the wall clock stepped back
        {1, 0, microseconds(0), 0.0},
    };
    for (const auto& [sizeMB, ms, fine, expected] : cases)
        EXPECT_DOUBLE_EQ(Worker::transferRate(sizeMB, ms, fine), expected) << ms;
}
