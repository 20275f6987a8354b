/*
 * Three tests start threaded objects and stop them again with little or no pause. The first
 * restarts one camera stream, the second builds a new throughput run over one shared plan each
 * round, and the third sets a validation and a file copy on the same folder. Stream, plans and
 * folders outlive the loops, so each round meets what the last one left behind.
 */
#include <gtest/gtest.h>

#include "drives/rkTestMode.h"
#include "drives/rkValidationWorker.h"
#include "engine/rkCameraStream.h"
#include "runs/rkFileCopyWorker.h"
#include "runs/rkThroughputRun.h"
#include "support/rkReportRecorder.h"
#include "support/rkTestFolder.h"

// Starting and stopping in quick succession, many times: under ThreadSanitizer these find races
// between a thread's start, its counters, the sampler and its stop.
TEST(QuickSuccession, StreamsStartAndStopManyTimes)
{
    rkTestFolder drive;
    rkCameraStream stream("VC_Cam000_TestR", drive.root(), 256);
    ASSERT_EQ(stream.writeReadTestData(1), 1);
    for (int i = 0; i < 50; ++i) {
        stream.startWriter();
        stream.startReader();
        // Both rates are sampled from this thread while the writer and reader may still be
        // starting.
        stream.writeMeasure(false);
        stream.readMeasure(true);
        if (i % 2) stream.startWriter();  // a restart of a running writer
        stream.stopWriter();
        stream.stopReader();
        ASSERT_FALSE(stream.isWriterRunning());
        ASSERT_FALSE(stream.isReaderRunning());
    }
    // The count is static rather than the stream's own, so one check after the loop covers the
    // threads of all 50 rounds.
    EXPECT_EQ(rkPlatformThread::abandonedStillRunning(), 0);
}

TEST(QuickSuccession, RunsOverTheSamePlanOneAfterAnother)
{
    rkTestFolder first, second;
    std::vector<rkDriveConfig> plan(2);
    plan[0].applySettings(first.root(), 2, 128, false);
    plan[1].applySettings(second.root(), 1, 64, false);
    // Only the second drive is given read data here, though the runs below both write and read.
    ASSERT_EQ(plan[1].reader(0)->writeReadTestData(1), 1);
    for (int i = 0; i < 20; ++i) {
        rkThroughputRun run(rkTestSettings{plan, 1, rkTestMode::writeAndRead});
        run.start();
        ASSERT_EQ(run.sampleRows().size(), 2u);
        run.showProgress();
        run.finishTest(i % 2 == 0);
    }
    EXPECT_EQ(rkPlatformThread::abandonedStillRunning(), 0);
}

TEST(QuickSuccession, WorkersStoppedRightAfterTheyStart)
{
    rkTestFolder drive;
    std::vector<rkDriveConfig> plan(1);
    plan[0].applySettings(drive.root(), 1, 64, false);
    const rkValidationPauses noPauses{std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                                      std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
    for (int i = 0; i < 20; ++i) {
        rkValidationWorker validation(rkTestSettings{plan, 1, rkTestMode::read}, noPauses);
        rkFileCopyWorker copy(drive.root(), drive.root(), 1, rkFileCopyPauses{std::chrono::milliseconds(0)});
        // Each recorder is declared after the worker its callback reads, so it is destroyed first.
        rkReportRecorder<int> validationReports([&](int code) { return code + validation.stage(); });
        rkReportRecorder<int> copyReports([&](int code) { return code + copy.results().stage.load(); });
        validation.start(validationReports.channel());
        copy.start(copyReports.channel());
        // Each is stopped after a few reports, or once it has ended by itself: a copy that finds the
        // drive held by the validation reports twice and ends.
        validationReports.runUntil(
            [&] {
                // Round 0 waits for one report, round 3 for four. The copy's threshold cycles over
                // three values instead, so the pairs repeat only after 12 rounds.
                return validationReports.records.size() > static_cast<std::size_t>(i % 4) || !validation.isRunning();
            },
            std::chrono::seconds(5));
        copyReports.runUntil(
            [&] { return copyReports.records.size() > static_cast<std::size_t>(i % 3) || !copy.isRunning(); },
            std::chrono::seconds(5));
        validationReports.channel()->close();
        copyReports.channel()->close();
        // A worker that has already ended may be stopped too; any result but abandoned passes.
        ASSERT_EQ(validation.stopWorker() == rkPlatformThread::StopResult::abandoned, false);
        ASSERT_EQ(copy.stopWorker() == rkPlatformThread::StopResult::abandoned, false);
    }
}
