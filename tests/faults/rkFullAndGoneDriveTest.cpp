#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "drives/rkTestMode.h"
#include "drives/rkValidationWorker.h"
#include "engine/rkCameraStream.h"
#include "platform/rkPlatformClock.h"
#include "platform/rkPlatformFileSystem.h"
#include "runs/rkThroughputRun.h"
#include "support/rkReportRecorder.h"
#include "support/rkFileSizeLimit.h"
#include "support/rkTestFolder.h"
#include "support/rkTestMount.h"

namespace fs = std::filesystem;

namespace {

const rkValidationPauses kNoPauses{std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                                   std::chrono::milliseconds(0), std::chrono::milliseconds(0)};

// Runs a write test of one drive until its writer has ended by itself or the condition holds,
// and returns the run's judged row.
struct OneDriveRun {
    explicit OneDriveRun(const std::string& root, std::uint32_t cameras = 9999, std::uint32_t kbps = 102400)
    {
        plan[0].applySettings(root, cameras, kbps, false);
    }
    rkCameraStream& writer() { return *plan[0].writer(0); }

    std::vector<rkDriveConfig> plan = std::vector<rkDriveConfig>(1);
    rkThroughputRun run{rkTestSettings{plan, 1, rkTestMode::write}};
};

std::vector<int> validationStages(const std::string& root, rkTestMode mode, std::vector<int>* codes)
{
    std::vector<rkDriveConfig> plan(1);
    plan[0].applySettings(root, 1, 64, false);
    rkValidationWorker worker(rkTestSettings{plan, 1, mode}, kNoPauses);
    rkReportRecorder<std::pair<int, int>> recorder([&](int code) { return std::make_pair(code, worker.stage()); });
    worker.start(recorder.channel());
    EXPECT_TRUE(recorder.runUntil([&] { return !worker.isRunning(); }));
    std::vector<int> stages;
    for (const auto& [code, stage] : recorder.records) {
        stages.push_back(stage);
        codes->push_back(code);
    }
    return stages;
}

}  // namespace

TEST(FullDrive, ADriveFilledByOthersEndsTheWriterKeepingItsCountsAndTheTestSaysSo)
{
    rkTestMount drive("size=48m");
    if (!drive.available()) GTEST_SKIP() << "needs root to mount a small file system";
    OneDriveRun test(drive.root(), 100, 4096);
    // A reserve larger than all the writer can own, so that giving back its own files never
    // makes up for what the other recording took.
    test.writer().setReserveMB(30.0, 1.0);
    test.writer().setFileLimitMB(2.0);
    test.run.start();
    ASSERT_TRUE(waitUntil([&] { return test.writer().writtenGB() * 1024 > 4.0; }));
    {
        // Someone else's recording takes every byte it can get.
        std::ofstream filler(fs::path(drive.root()) / "other.mp4", std::ios::binary);
        const std::string block(1 << 16, 'o');
        while (filler.write(block.data(), block.size())) {
        }
    }
    ASSERT_TRUE(waitUntil([&] { return !test.writer().isWriterRunning(); })) << "the writer gives up";
    const double written = test.writer().writtenGB();
    const auto row = test.run.sampleRows()[0];
    EXPECT_EQ(row.columns[5], "Problem") << "a writer that failed is Problem at once, whatever its average";
    // Whether the filler wins the race to the last free bytes or the writer's look at the reserve
    // comes first, the writer says why it ended.
    EXPECT_TRUE(row.write.reason == "The drive's free space fell to the 2048 MB reserve" ||
                row.write.reason == "Writing to the drive failed: No space left on device")
        << row.write.reason;
    test.run.finishTest(false);
    EXPECT_EQ(test.writer().writtenGB(), written) << "the counters keep their values";
    EXPECT_EQ(test.run.judgedRows()[0].columns[5], "Problem");
    EXPECT_EQ(test.run.resultText(), "Insufficient throughput detected for one or more drives");
    EXPECT_TRUE(fs::exists(fs::path(drive.root()) / "other.mp4"));
}

// The writer keeps the reserve as a recorder's retention does: its own oldest files go, and
// nothing else on the drive.
TEST(FullDrive, TheWriterKeepsTheReserveByDeletingOnlyItsOwnOldestFiles)
{
    rkTestMount drive("size=48m");
    if (!drive.available()) GTEST_SKIP() << "needs root to mount a small file system";
    const fs::path driveFolder = fs::path(drive.root());
    writeWholeFile(driveFolder / "recording.mp4", std::string(4 << 20, 'v'));
    OneDriveRun test(drive.root(), 1, 102400);
    test.writer().setReserveMB(16.0, 2.0);
    test.writer().setFileLimitMB(4.0);
    test.run.start();
    // Well past what the drive holds: retention must have run several times.
    ASSERT_TRUE(
        waitUntil([&] { return test.writer().writtenGB() * 1024 > 120.0 || !test.writer().isWriterRunning(); }));
    std::uint64_t freeBytes = 0;
    ASSERT_TRUE(rkPlatformFileSystem::freeBytesAvailable(drive.root(), freeBytes));
    test.run.finishTest(false);
    EXPECT_EQ(test.run.judgedRows()[0].write.reason, "") << "the writer kept going";
    EXPECT_GT(test.writer().writtenGB() * 1024, 120.0);
    EXPECT_GE(static_cast<double>(freeBytes) / 1048576.0, 16.0 - 4.5) << "at most one record and a file's tail below";
    EXPECT_EQ(readWholeFile(driveFolder / "recording.mp4").size(), std::size_t{4} << 20)
        << "not the tool's, never touched";
    const std::vector<std::string> files = filesBelow(driveFolder / "KorvelRecordingTest");
    ASSERT_FALSE(files.empty());
    EXPECT_LT(files.size(), 12u) << "the oldest files went";
    for (const std::string& file : files)
        EXPECT_EQ(file.find("_000.vit"), std::string::npos) << "the first file went first";
}

// A drive may pass the space check with less than a whole stretch of writing above the reserve;
// the writer then writes what there is and recycles it instead of ending before its first record.
TEST(FullDrive, LessThanAStretchAboveTheReserveStillKeepsTheWriterWriting)
{
    rkTestMount drive("size=48m");
    if (!drive.available()) GTEST_SKIP() << "needs root to mount a small file system";
    OneDriveRun test(drive.root(), 1, 102400);
    test.writer().setReserveMB(40.0, 16.0);
    test.writer().setFileLimitMB(2.0);
    test.run.start();
    // Several times the room above the reserve: the writer went round its own files.
    ASSERT_TRUE(waitUntil([&] { return test.writer().writtenGB() * 1024 > 40.0 || !test.writer().isWriterRunning(); }));
    std::uint64_t freeBytes = 0;
    ASSERT_TRUE(rkPlatformFileSystem::freeBytesAvailable(drive.root(), freeBytes));
    const bool wasRunning = test.writer().isWriterRunning();
    test.run.finishTest(false);
    EXPECT_TRUE(wasRunning) << test.run.judgedRows()[0].write.reason;
    EXPECT_EQ(test.run.judgedRows()[0].write.reason, "");
    EXPECT_GT(test.writer().writtenGB() * 1024, 40.0);
    EXPECT_GE(static_cast<double>(freeBytes) / 1048576.0, 40.0 - 0.6) << "at most one record below the reserve";
}

TEST(FullDrive, AReserveThatCannotBeKeptEndsTheWriterWithItsReason)
{
    rkTestMount drive("size=16m");
    if (!drive.available()) GTEST_SKIP() << "needs root to mount a small file system";
    OneDriveRun test(drive.root(), 1, 64);  // the real reserve: 2048 MB, more than the drive has
    test.run.start();
    ASSERT_TRUE(waitUntil([&] { return !test.writer().isWriterRunning(); }));
    test.run.finishTest(false);
    EXPECT_EQ(test.writer().writtenGB(), 0.0) << "it never eats into the reserve";
    EXPECT_EQ(test.run.judgedRows()[0].write.reason, "The drive's free space fell to the 2048 MB reserve");
    EXPECT_TRUE(test.run.insufficient());
}

TEST(FullDrive, AWriteThatFailsEndsTheWriterWithoutRoot)
{
    rkTestFolder drive;
    rkFileSizeLimit limit(0);  // every write fails as on a failing drive
    OneDriveRun test(drive.root(), 1, 64);
    test.writer().setReserveMB(0.0, 64.0);
    test.run.start();
    EXPECT_TRUE(waitUntil([&] { return !test.writer().isWriterRunning(); }));
    test.run.finishTest(false);
    EXPECT_EQ(test.writer().writtenGB(), 0.0);
    EXPECT_EQ(test.run.judgedRows()[0].columns[5], "Problem");
    EXPECT_EQ(test.run.judgedRows()[0].write.reason, "Writing to the drive failed: File too large");
    EXPECT_TRUE(test.run.insufficient());
}

TEST(ReadOnlyDrive, ValidationOfAReadTestFailsWhereTheReadDataCannotBeWritten)
{
    rkTestMount drive("size=4g", /*readOnly*/ true);
    if (!drive.available()) GTEST_SKIP() << "needs root to mount a read-only file system";
    std::vector<int> codes;
    const std::vector<int> stages = validationStages(drive.root(), rkTestMode::read, &codes);
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.back(), rkValidationWorker::kStageCreateReadData);
    EXPECT_EQ(codes.back(), rkValidationWorker::kFailed);
}

TEST(ReadOnlyDrive, AWriteTestMovesNothingAndSaysProblem)
{
    rkTestMount drive("size=4g", /*readOnly*/ true);
    if (!drive.available()) GTEST_SKIP() << "needs root to mount a read-only file system";
    OneDriveRun test(drive.root(), 1, 64);
    test.run.start();
    EXPECT_TRUE(waitUntil([&] { return !test.writer().isWriterRunning(); })) << "no stream folder, no writing";
    test.run.finishTest(false);
    EXPECT_EQ(test.run.judgedRows()[0].columns[5], "Problem");
    EXPECT_EQ(test.run.judgedRows()[0].columns[4], "0.000 MB/s");
}

TEST(GoneDrive, ADrivePulledDuringATestEndsTheTestWithoutHanging)
{
    rkTestMount drive("size=64m");
    if (!drive.available()) GTEST_SKIP() << "needs root to mount a file system";
    OneDriveRun test(drive.root(), 1, 64);
    test.writer().setReserveMB(0.0, 1.0);
    test.run.start();
    ASSERT_TRUE(waitUntil([&] { return test.writer().writtenGB() > 0; }));
    drive.detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    test.run.finishTest(false);
    EXPECT_FALSE(test.writer().isWriterRunning());
    EXPECT_EQ(test.run.statusText(), "Processing Complete");
    EXPECT_EQ(rkPlatformThread::abandonedStillRunning(), 0);
}

TEST(GoneDrive, AMissingDriveFailsValidationForSpace)
{
    std::vector<int> codes;
    const std::vector<int> stages = validationStages("/no/such/drive/", rkTestMode::write, &codes);
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.back(), rkValidationWorker::kStageCheckSpace);
    EXPECT_EQ(codes.back(), rkValidationWorker::kFailed);
}

// A writer that cannot create its next file (the drive out of inodes) keeps trying, but a
// direction whose stream could not write for more than two seconds is a problem, whatever its
// average says.
TEST(FullDrive, AWriterThatCannotCreateItsNextFileForTwoSecondsIsAProblem)
{
    rkTestMount drive("size=64m,nr_inodes=400");
    if (!drive.available()) GTEST_SKIP() << "needs root to mount a file system";
    OneDriveRun test(drive.root(), 1, 8192);
    test.writer().setReserveMB(0.0, 1.0);
    test.writer().setFileLimitMB(1.0);
    test.run.start();
    ASSERT_TRUE(waitUntil([&] { return test.writer().writtenGB() * 1024 > 2.0; }));
    // Someone else takes every inode that is left.
    for (int i = 0;; ++i)
        if (!std::ofstream(fs::path(drive.root()) / ("other" + std::to_string(i)))) break;
    // Two seconds after its first failed attempt, which a busy machine may make late.
    rkThroughputRun::Row row;
    EXPECT_TRUE(waitUntil([&] {
        row = test.run.sampleRows()[0];
        return row.columns[5] == "Problem";
    })) << row.write.reason;
    EXPECT_EQ(row.write.reason.rfind("no file could be created for ", 0), 0u) << row.write.reason;
    EXPECT_NE(row.write.reason.find("No space left on device"), std::string::npos) << row.write.reason;
    EXPECT_TRUE(test.writer().isWriterRunning()) << "it keeps trying";
    test.run.finishTest(false);
    EXPECT_FALSE(test.run.judgedRows()[0].write.ok);
}
