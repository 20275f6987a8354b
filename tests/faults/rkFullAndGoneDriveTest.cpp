#include <gtest/gtest.h>

#include <filesystem>

#include "drives/rkTestMode.h"
#include "drives/rkValidationWorker.h"
#include "engine/rkCameraStream.h"
#include "platform/rkPlatformClock.h"
#include "runs/rkThroughputRun.h"
#include "support/rkReportRecorder.h"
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
    rkThroughputRun run{plan.data(), 1, 1, rkTestModeWrite};
};

std::vector<int> validationStages(const std::string& root, std::int32_t mode, std::vector<int>* codes)
{
    std::vector<rkDriveConfig> plan(1);
    plan[0].applySettings(root, 1, 64, false);
    rkValidationWorker worker(plan.data(), 1, 1, mode, kNoPauses);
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

TEST(FullDrive, AWriterOnAFullDriveEndsKeepingItsCountsAndTheTestSaysSo)
{
    rkTestMount drive("size=16m");
    if (!drive.available()) GTEST_SKIP() << "needs root to mount a small file system";
    OneDriveRun test(drive.root(), 100, 4096);  // needs 55 MB/s, far more than 16 MB can give
    test.run.start();
    ASSERT_TRUE(waitUntil([&] { return !test.writer().isWriterRunning(); })) << "the full drive ends the writer";
    const double written = test.writer().writtenGB();
    EXPECT_GT(written * 1024, 10.0) << "it wrote until the drive was full";
    EXPECT_LE(written * 1024, 16.0);
    // Nothing more is written, so the average falls below the need as the test goes on.
    ASSERT_TRUE(waitUntil([&] { return test.run.sampleRows()[0].columns[5] == "Problem"; }));
    test.run.finishTest(false);
    EXPECT_EQ(test.writer().writtenGB(), written) << "the counters keep their values";
    EXPECT_EQ(test.run.judgedRows()[0].columns[5], "Problem");
    EXPECT_EQ(test.run.resultText(), "Insufficient throughput detected for one or more drives");
}

TEST(FullDrive, AWriteThatFailsEndsTheWriterWithoutRoot)
{
    rkTestFolder drive;
    // Every write to this device fails as on a full disk.
    const fs::path hour = drive.path() / "KorvelRecordingTest/VideoStreams2Write/VC_Cam000_TestW/2016/04/05/14";
    fs::create_directories(hour);
    fs::create_symlink("/dev/full", hour / "2016040514_07_000.vit");
    rkPlatformClock::setLocalTimeSource([] { return rkPlatformClock::LocalTime{2016, 4, 2, 5, 14, 7, 0, 0}; });
    OneDriveRun test(drive.root());
    test.run.start();
    EXPECT_TRUE(waitUntil([&] { return !test.writer().isWriterRunning(); }));
    rkPlatformClock::setLocalTimeSource(nullptr);
    test.run.finishTest(false);
    EXPECT_EQ(test.writer().writtenGB(), 0.0);
    EXPECT_EQ(test.run.judgedRows()[0].columns[5], "Problem");
    EXPECT_TRUE(test.run.insufficient());
}

TEST(ReadOnlyDrive, ValidationOfAReadTestFailsWhereTheReadDataCannotBeWritten)
{
    rkTestMount drive("size=4g", /*readOnly*/ true);
    if (!drive.available()) GTEST_SKIP() << "needs root to mount a read-only file system";
    std::vector<int> codes;
    const std::vector<int> stages = validationStages(drive.root(), rkTestModeRead, &codes);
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
    const std::vector<int> stages = validationStages("/no/such/drive/", rkTestModeWrite, &codes);
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.back(), rkValidationWorker::kStageCheckSpace);
    EXPECT_EQ(codes.back(), rkValidationWorker::kFailed);
}
