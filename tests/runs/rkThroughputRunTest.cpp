/*
 * Checks how a throughput run turns what its write and read streams moved into rows, reasons and a
 * verdict. Some tests pass numbers straight to the rules; others run real threads on temporary
 * folders; the last group uses scripted streams, where a list of events shows the order of
 * stopping and judging. A run is started, sampled and then finished, with true for an aborted one,
 * and the judged rows come from that last step. The clock source and the refusal of threads
 * outlast a run, so a test that sets one also sets it back.
 */
#include "runs/rkThroughputRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "drives/rkTestMode.h"
#include "platform/rkPlatformClock.h"
#include "platform/rkPlatformLoad.h"
#include "platform/rkPlatformThread.h"
#include "support/rkHeldDrive.h"
#include "support/rkScriptedStreams.h"
#include "support/rkSlowDrive.h"
#include "support/rkTestFolder.h"

TEST(rkThroughputRun, ProgressTextIsNeitherClampedNorRounded)
{
    // Time is cut to whole seconds before the percentage is taken: 30999 ms counts as 30 of 60 s,
    // so 50%, where the full value would give 51%. The remaining time is padded to three digits
    // but not held at zero, so one second too many reads 101% and -001.
    const std::tuple<std::int32_t, std::uint32_t, const char*> cases[] = {
        {0, 60, "0% complete. (060 seconds remaining)"},        {5000, 60, "8% complete. (055 seconds remaining)"},
        {30999, 60, "50% complete. (030 seconds remaining)"},   {60000, 60, "100% complete. (000 seconds remaining)"},
        {61000, 60, "101% complete. (-001 seconds remaining)"}, {1000, 3600, "0% complete. (3599 seconds remaining)"},
    };
    for (const auto& [elapsed, totalSeconds, text] : cases)
        EXPECT_EQ(rkThroughputRun::progressText(elapsed, totalSeconds), text) << elapsed;
}

TEST(rkThroughputRun, AnAverageEqualToTheExpectationIsSufficient)
{
    // The need comes first, the measured average second. NaN is insufficient, so an average that
    // could not be worked out does not pass as enough.
    EXPECT_TRUE(rkThroughputRun::isSufficient(5.5, 5.5));
    EXPECT_TRUE(rkThroughputRun::isSufficient(5.5, 6.0));
    EXPECT_FALSE(rkThroughputRun::isSufficient(5.5, 5.4999));
    EXPECT_FALSE(rkThroughputRun::isSufficient(5.5, std::nan("")));
}

// One place decides why a direction is a problem, for the page, the JSON, the command line and
// the desktop program alike.
TEST(rkThroughputRun, AProblemAlwaysCarriesItsReasonAndAnAverageShortOfTheNeedItsFigures)
{
    struct Case {
        double expected, average;
        std::string failure;
        bool ok, failed;
        std::string reason;
    };
    // A failure of the stream outranks the figures: 912.5 MB/s against 8.8 is still a problem, and
    // its text replaces the shortfall even when the average is short as well. failed marks just
    // this kind; a shortfall, even with an average of 0, leaves it false.
    const Case cases[] = {
        {8.8, 7.8021, "", false, false, "average 7.802 MB/s below the 8.800 MB/s needed"},
        {8.8, 0.0, "", false, false, "average 0.000 MB/s below the 8.800 MB/s needed"},
        {8.8, 8.8, "", true, false, ""},
        {8.8, 912.5, "", true, false, ""},
        {8.8, 912.5, "Writing to the drive failed: No space left on device", false, true,
         "Writing to the drive failed: No space left on device"},
        {8.8, 1.0, "The drive did not respond within 5 seconds of the stop", false, true,
         "The drive did not respond within 5 seconds of the stop"},
    };
    for (const Case& c : cases) {
        rkThroughputRun::Direction direction;
        direction.measured = true;
        direction.averageMBps = c.average;
        // judge() can meet a direction that already holds an earlier reason, so it has to
        // overwrite it even when the result is OK.
        direction.reason = "left over from the sample before";
        rkThroughputRun::judge(direction, c.expected, c.failure);
        EXPECT_EQ(direction.ok, c.ok) << c.average << " " << c.failure;
        EXPECT_EQ(direction.failed, c.failed) << c.average << " " << c.failure;
        EXPECT_EQ(direction.reason, c.reason) << c.average << " " << c.failure;
    }
}

TEST(rkThroughputRun, TheSustainedRateIsTheLowestOfAnyTenSecondSpan)
{
    using P = rkThroughputRun::Point;
    struct Case {
        std::vector<P> series;
        double expected;
        const char* why;
    };
    // A point is the time in milliseconds and the total moved by then. Spans run between measured
    // points and last at least ten seconds: in the stall case the one ending at 12000 starts at 0,
    // because the point at 10000 is just 2 s back. That gives 1000 in 12 s, or 83.3 a second,
    // below the 100 of the span from 12000 to 22000.
    const Case cases[] = {
        {{{0, 0}}, 0.0, "nothing measured yet"},
        {{{0, 0}, {4000, 40}}, 10.0, "shorter than a span: the whole series"},
        {{{0, 0}, {5000, 500}, {10000, 1000}, {15000, 1100}, {20000, 1200}}, 20.0, "the slow second half"},
        {{{0, 0}, {10000, 1000}, {12000, 1000}, {22000, 2000}},
         1000.0 / 12.0,
         "a stall of 2 s inside the span that ends after it"},
        {{{0, 0}, {1000, 100}, {11000, 1100}, {21000, 2100}}, 100.0, "steady"},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(rkThroughputRun::lowestSpanRate(c.series, rkThroughputRun::kSustainedSpanMs), c.expected)
            << c.why;
}

namespace {

rkPlatformClock::CalendarTime hundredSecondsAhead()
{
    // The override is taken out before the clock is read, as calendarNow() would otherwise call
    // this function again without end. It is back in place on return, so the test using it has to
    // clear it.
    rkPlatformClock::setCalendarSource(nullptr);
    rkPlatformClock::CalendarTime now = rkPlatformClock::calendarNow();
    rkPlatformClock::setCalendarSource(&hundredSecondsAhead);
    now.seconds += 100;
    return now;
}

class RunTest : public ::testing::Test {
protected:
    // The reference is good until the next slot is added, as the vector may then move its
    // elements; reserve room first to hold it longer.
    rkDriveConfig& addSlot(const std::string& root, std::uint32_t cameras, std::uint32_t kbps, bool ignored = false)
    {
        plan.emplace_back();
        plan.back().applySettings(root, cameras, kbps, ignored);
        return plan.back();
    }
    rkThroughputRun makeRun(rkTestMode mode) { return rkThroughputRun(rkTestSettings{plan, 1, mode}); }

    // Lets the streams run until each measured one has moved some data.
    void runAWhile()
    {
        // Looks at writers only, so with a read stream the caller has to wait for its first data
        // separately. A failed ASSERT leaves just this helper; the test itself goes on.
        ASSERT_TRUE(waitUntil([&] {
            for (auto& config : plan)
                if (rkThroughputRun::participates(config) && config.writer(0)->isWriterRunning() &&
                    config.writer(0)->writtenGB() == 0)
                    return false;
            return true;
        }));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    rkTestFolder a, b, c;
    std::vector<rkDriveConfig> plan;
};

}  // namespace

TEST_F(RunTest, RowsCoverParticipatingDrivesOnlyAndNumberThemInOrder)
{
    plan.reserve(4);
    addSlot(a.root(), 1, 32);
    addSlot(b.root(), 1, 32, /*ignored*/ true);
    addSlot(c.root(), 2, 64).markFree();  // removed from the plan
    addSlot(c.root(), 1, 32);
    rkThroughputRun run = makeRun(rkTestMode::write);
    EXPECT_FALSE(run.outcome().ended());
    run.start();
    EXPECT_EQ(run.statusText(), "Processing...");
    EXPECT_FALSE(run.outcome().ended());
    EXPECT_EQ(run.resultText(), "") << "no words before the verdict";
    EXPECT_FALSE(plan[1].writer(0)->isWriterRunning()) << "an ignored drive is not started";
    EXPECT_FALSE(plan[2].writer(0)->isWriterRunning());
    runAWhile();

    const auto rows = run.sampleRows();
    ASSERT_EQ(rows.size(), 2u);
    // The numbers count rows, not slots: the fourth slot is row 2, since the ignored and the
    // removed one are left out.
    EXPECT_EQ(rows[0].columns[0], "1");
    EXPECT_EQ(rows[1].columns[0], "2");
    EXPECT_EQ(rows[0].columns[1], a.root());
    EXPECT_EQ(rows[1].columns[1], c.root());
    // Columns 2 to 5 are the write side and 6 to 9 the read side, each starting with the need and
    // ending with OK or Problem. With 0.1375 MB/s needed for 1024 kbps, 32 kbps comes to 0.0043,
    // shown with three decimals.
    EXPECT_EQ(rows[0].columns[2], "0.004 MB/s");
    for (int col = 6; col < 10; ++col) EXPECT_EQ(rows[0].columns[col], "--") << "no read direction";

    run.finishTest(false);
    EXPECT_FALSE(plan[0].writer(0)->isWriterRunning());
    EXPECT_FALSE(plan[3].writer(0)->isWriterRunning());
    EXPECT_EQ(run.statusText(), "Processing Complete");
    EXPECT_EQ(run.progress(), "100% complete.");
    EXPECT_EQ(run.resultText(), "Throughput OK");
    EXPECT_TRUE(run.sufficient());
    ASSERT_EQ(run.judgedRows().size(), 2u);
    EXPECT_GT(run.judgedRows()[0].write.averageMBps, 0.0);
}

TEST_F(RunTest, ADriveThatCannotKeepUpFailsTheTestEvenWhenStopped)
{
    addSlot(a.root(), 1, 32);
    addSlot(b.root(), 9999, 102400);  // needs well over a terabyte a second
    rkThroughputRun run = makeRun(rkTestMode::writeAndRead);
    run.start();
    runAWhile();
    run.showProgress();
    const std::string lastProgress = run.progress();
    const auto rows = run.sampleRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].columns[5], "Problem");
    EXPECT_EQ(rows[1].columns[9], "Problem");
    EXPECT_EQ(rows[1].columns[2], rows[1].columns[6]) << "one expectation serves both directions";

    EXPECT_EQ(rows[1].write.reason, rkThroughputRun::shortfallReason(rows[1].expectedMBps, rows[1].write.averageMBps))
        << "a problem tells why at every tick";

    run.finishTest(true);
    EXPECT_EQ(run.statusText(), "Processing Aborted");
    EXPECT_EQ(run.progress(), lastProgress) << "an aborted test keeps the last progress";
    EXPECT_EQ(run.resultText(), "Insufficient throughput detected for one or more drives");
    EXPECT_TRUE(run.insufficient());
    EXPECT_FALSE(plan[1].reader(0)->isReaderRunning());
    const rkThroughputRun::Row& judged = run.judgedRows()[1];
    EXPECT_FALSE(judged.write.failed);
    // The processor may share the blame, never take the figures away.
    EXPECT_EQ(
        judged.write.reason.rfind(rkThroughputRun::shortfallReason(judged.expectedMBps, judged.write.averageMBps), 0),
        0u)
        << judged.write.reason;
    // The reader had no file to open, so failed is set, while the writer above ran without an
    // error and is merely too slow.
    EXPECT_TRUE(judged.read.failed) << "no read-test data was written";
    EXPECT_EQ(judged.read.reason, "The test file could not be opened");
    EXPECT_EQ(run.judgedRows()[0].write.reason, "");
}

// Each sample is the stream's own bytes over the stream's own time: the first one's current rate
// covers the same span as its average.
TEST_F(RunTest, TheFirstSamplesCurrentRateIsItsAverage)
{
    addSlot(a.root(), 1, 2048);
    // A read stream needs its data on the drive first; without this step the reader could not open
    // its file.
    ASSERT_EQ(plan[0].reader(0)->writeReadTestData(1), 1);
    rkThroughputRun run = makeRun(rkTestMode::writeAndRead);
    run.start();
    std::vector<std::vector<rkThroughputRun::Row>> ticks;
    for (int tick = 1; tick <= 3; ++tick) {
        // Sleeps to points counted from the start, so the time taken by sampling does not add up
        // from tick to tick.
        std::this_thread::sleep_until(run.startedAt() + std::chrono::seconds(tick));
        ticks.push_back(run.sampleRows());
    }
    run.finishTest(false);
    const rkThroughputRun::Row& first = ticks[0][0];
    for (const rkThroughputRun::Direction* d : {&first.write, &first.read}) {
        EXPECT_GT(d->averageMBps, 0.0);
        // Exact equality holds because both rates come from the same bytes over the same time.
        // From the second tick on the spans differ, so this is checked for the first alone.
        EXPECT_EQ(d->currentMBps, d->averageMBps);
        EXPECT_EQ(d->sustainedMBps, d->averageMBps) << "one span so far";
    }
    EXPECT_EQ(first.columns[3], first.columns[4]);
    EXPECT_EQ(first.columns[7], first.columns[8]);
}

TEST_F(RunTest, WithoutParticipatingDrivesTheTestStillEndsOk)
{
    addSlot(a.root(), 1, 32, /*ignored*/ true);
    rkThroughputRun run = makeRun(rkTestMode::read);
    run.start();
    // No row means no drive that could fall short, so the verdict below is OK and not a failure.
    EXPECT_TRUE(run.sampleRows().empty());
    run.finishTest(false);
    EXPECT_EQ(run.resultText(), "Throughput OK");
    EXPECT_TRUE(run.sufficient());
}

// A drive found changed once the test has ended fails in every measured direction, and so does the
// test; a drive the run did not judge changes nothing.
TEST_F(RunTest, AFailedDriveTurnsAJudgedRunInsufficient)
{
    addSlot(a.root(), 1, 32);
    addSlot(b.root(), 1, 32);
    rkThroughputRun run = makeRun(rkTestMode::write);
    // There are no judged rows to change yet, so the call has no effect: the drive is still judged
    // on its figures when the test ends.
    run.failDrive(a.root(), "too early");
    EXPECT_FALSE(run.outcome().ended()) << "nothing is judged before the end";
    run.start();
    runAWhile();
    run.finishTest(false);
    ASSERT_TRUE(run.sufficient());

    run.failDrive(c.root(), "not in the plan");
    EXPECT_TRUE(run.sufficient());
    EXPECT_EQ(run.resultText(), "Throughput OK");

    // Changes the row, its column text and the verdict of the whole run together; the other
    // drive's row keeps its OK.
    run.failDrive(b.root(), "the drive changed during the test");
    EXPECT_TRUE(run.insufficient());
    EXPECT_EQ(run.resultText(), "Insufficient throughput detected for one or more drives");
    ASSERT_EQ(run.judgedRows().size(), 2u);
    EXPECT_TRUE(run.judgedRows()[0].write.ok);
    const rkThroughputRun::Row& failed = run.judgedRows()[1];
    EXPECT_FALSE(failed.write.ok);
    EXPECT_EQ(failed.write.reason, "the drive changed during the test");
    EXPECT_EQ(failed.columns[5], "Problem");
    EXPECT_FALSE(failed.read.measured) << "a direction not measured stays so";
    EXPECT_EQ(failed.columns[9], "--");
}

TEST_F(RunTest, ARunLeftUnfinishedStopsItsStreams)
{
    addSlot(a.root(), 1, 32);
    {
        // Leaves the scope without finishTest(), so stopping the stream is up to the destructor.
        // plan outlives the run and can still be asked.
        rkThroughputRun run = makeRun(rkTestMode::write);
        run.start();
        EXPECT_TRUE(plan[0].writer(0)->isWriterRunning());
    }
    EXPECT_FALSE(plan[0].writer(0)->isWriterRunning());
}

TEST_F(RunTest, AStepOfTheSystemClockChangesNoFigure)
{
    addSlot(a.root(), 1, 64);
    // Sixty minutes, so that a jump of 100 s would show in the progress: 100 of 3600 s is 2%,
    // while the short time really elapsed stays at 0%.
    rkThroughputRun run(rkTestSettings{plan, 60, rkTestMode::write});
    run.start();
    runAWhile();
    // Set after the start, so a run that used this clock would see 100 s too many. It is cleared
    // again as soon as the figures are taken, before other tests can meet it.
    rkPlatformClock::setCalendarSource(&hundredSecondsAhead);
    run.showProgress();
    const auto rows = run.sampleRows();
    rkPlatformClock::setCalendarSource(nullptr);
    EXPECT_EQ(run.progress().rfind("0% complete. (3", 0), 0u) << run.progress();
    EXPECT_TRUE(std::isfinite(rows[0].write.averageMBps));
    EXPECT_GT(rows[0].write.averageMBps, 0.0) << "the time since the start is the monotonic clock's";
    run.finishTest(true);
    EXPECT_EQ(run.judgedRows()[0].write.reason, "");
}

TEST(rkThroughputRun, TheProcessorIsTheLimitOnlyWhenBusyWhileTheDriveHadTimeToSpare)
{
    struct Case {
        std::int64_t phaseMs, cpuMs;
        unsigned processors, threads;
        bool bound;
        const char* why;
    };
    // The processor time is measured against the phase times the smaller of processors and
    // threads. 9500 ms is 95% of 10000 with one thread, but 47.5% of 20000 with four threads on
    // two processors. Among these cases 90% counts as bound and 80% does not.
    const Case cases[] = {
        {10000, 9500, 2, 1, true, "one stream thread keeps its one processor busy"},
        {10000, 9500, 2, 4, false, "four threads could have kept two processors busy"},
        {10000, 18000, 2, 4, true, "both processors busy"},
        {10000, 8000, 2, 1, false, "the thread waited a fifth of the time"},
        {1000, 1000, 2, 1, false, "too short a phase to tell"},
        {10000, 9500, 2, 0, false, "no stream thread ran"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rkRunProcessorLimit::processorBound(c.phaseMs, c.cpuMs, c.processors, c.threads), c.bound) << c.why;

    // The idle time has to be more than a tenth of the phase: 9000 ms busy of 10000 leaves nothing
    // to spare, 8999 does. A negative busy time is no usable figure and, like a phase too short,
    // gives false, so the processor is not blamed without evidence.
    const std::tuple<std::int64_t, std::int64_t, bool> drives[] = {{10000, 9999, false}, {10000, 9000, false},
                                                                   {10000, 8999, true},  {10000, 0, true},
                                                                   {1000, 0, false},     {10000, -1, false}};
    for (const auto& [phaseMs, busyMs, spare] : drives)
        EXPECT_EQ(rkRunProcessorLimit::driveHadTimeToSpare(phaseMs, busyMs), spare) << phaseMs << " " << busyMs;
}

TEST(rkThroughputRun, OnlyAProblemWithoutAReasonOfItsOwnIsPutDownToTheProcessor)
{
    using D = rkThroughputRun::Direction;
    struct Case {
        D direction;
        bool limited;
        std::string reason;
    };
    const std::string shortfall = "average 1.000 MB/s below the 2.000 MB/s needed";
    // The processor is added behind a shortfall, after a semicolon, so the figures stay readable.
    // A stream's own failure is left as it is, and so is a direction that is OK or was not
    // measured.
    const Case cases[] = {
        {{true, 1, 1, false, 1, ""}, true, rkRunProcessorLimit::kReason},
        {{true, 1, 1, false, 1, shortfall}, true, shortfall + "; " + rkRunProcessorLimit::kReason},
        {{true, 1, 1, false, 1, ""}, false, ""},
        {{true, 1, 1, false, 1, shortfall}, false, shortfall},
        {{true, 1, 1, true, 1, ""}, true, ""},  // OK stays OK
        {{true, 1, 1, false, 1, "Writing to the drive failed", true}, true, "Writing to the drive failed"},
        {{false, 0, 0, false, 0, ""}, true, ""},  // not measured
    };
    for (const Case& c : cases) {
        D direction = c.direction;
        rkThroughputRun::putDownToProcessor(direction, c.limited);
        EXPECT_EQ(direction.reason, c.reason);
        EXPECT_EQ(direction.ok, c.direction.ok);
    }
    EXPECT_STREQ(rkRunProcessorLimit::kReason, "limited by this computer's processor, not the drive");
}

TEST(rkPlatformLoad, CountsTheProcessTimeAndKnowsNoBusyTimeOfARamDisk)
{
    // A busy loop grows the process time; on a loaded machine it gets its 100 ms later, never not at all.
    const std::int64_t before = rkPlatformLoad::processCpuMs();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // volatile keeps the compiler from removing the loop, which would leave no processor time to
    // count.
    volatile std::uint64_t spin = 0;
    // The deadline ends the loop if the process time does not grow; the check after it then
    // reports that, and the test does not hang.
    while (rkPlatformLoad::processCpuMs() - before < 100 && std::chrono::steady_clock::now() < deadline)
        for (int i = 0; i < 100000; ++i) spin = spin + 1;
    EXPECT_GE(rkPlatformLoad::processCpuMs() - before, 100) << "a busy loop";
    EXPECT_GE(rkPlatformLoad::usableProcessors(), 1u);
    std::int64_t busyMs = 0;
    EXPECT_FALSE(rkPlatformLoad::driveBusyMs("/no/such/folder", busyMs));
#ifndef _WIN32
    if (std::filesystem::is_directory("/dev/shm")) {
        EXPECT_FALSE(rkPlatformLoad::driveBusyMs("/dev/shm", busyMs)) << "a RAM disk has no device of its own";
    }
#endif
}

TEST_F(RunTest, AStreamWhoseThreadCannotStartIsAProblemWithItsReason)
{
    addSlot(a.root(), 1, 32);
    rkThroughputRun run = makeRun(rkTestMode::writeAndRead);
    // The refusal is on just for start(), so later threads are not hit by it. The run has to carry
    // on with streams that never began and report them, as the first sample already shows.
    rkPlatformThread::setRefuseStarts(true);
    run.start();
    rkPlatformThread::setRefuseStarts(false);
    EXPECT_FALSE(plan[0].writer(0)->isWriterRunning());
    const auto rows = run.sampleRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].columns[5], "Problem");
    EXPECT_EQ(rows[0].columns[9], "Problem");
    run.finishTest(false);
    const rkThroughputRun::Row& judged = run.judgedRows()[0];
    EXPECT_FALSE(judged.write.ok);
    EXPECT_EQ(judged.write.reason, "The test thread could not be started");
    EXPECT_EQ(judged.read.reason, "The test thread could not be started");
    EXPECT_EQ(run.resultText(), "Insufficient throughput detected for one or more drives");
}

// Writing and reading at once, the writer's last data still has to reach the drive when both are
// asked to stop; the reader, stopped at once, is judged over its own run, not up to the writer's end.
TEST_F(RunTest, EachDirectionIsJudgedAtItsOwnStop)
{
    addSlot(a.root(), 1, 2048);
    ASSERT_EQ(plan[0].reader(0)->writeReadTestData(1), 1);
    rkThroughputRun run = makeRun(rkTestMode::writeAndRead);
    run.start();
    runAWhile();
    // runAWhile() waits for the writer, so the reader's first data is awaited here; without it
    // there might be no read average to compare.
    ASSERT_TRUE(waitUntil([&] { return plan[0].reader(0)->readGB() > 0; }));
    rkHeldDrive held;
    ASSERT_TRUE(held.waitHeld());
    // finishTest() waits for the writer, whose last data can't arrive while the drive is held, so
    // the release has to come from a second thread. The 300 ms keep the writer going well after
    // the reader has stopped.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        held.release();
    });
    run.finishTest(false);
    // Joined before the test ends, as the thread uses held, and a std::thread destroyed while
    // still joinable ends the program.
    releaser.join();
    const rkCameraStream& reader = *plan[0].reader(0);
    const rkThroughputRun::Row& judged = run.judgedRows()[0];
    EXPECT_EQ(judged.read.reason, "");
    EXPECT_DOUBLE_EQ(judged.read.averageMBps, reader.getAverageReadRateAtStop());
    // The plain rate goes on dividing the same bytes by a growing time, so by now it is lower than
    // the one fixed at the stop. Judging by it would charge the reader for the writer's wait.
    EXPECT_GT(judged.read.averageMBps, reader.getAverageReadRate())
        << "the reader's time ended before the writer's last data was on the drive";
}

// A drive slower than memory, as any user can have one: at every moment of the run, what it
// counts of the drive is what the drive has taken, never what the writer handed over and the drive
// still had to store. Counted first, then the drive asked: the drive only ever holds more by then.
TEST_F(RunTest, OnlyWhatTheDriveHasTakenIsCounted)
{
    addSlot(a.root(), 1, 2048);
    // Takes 4 MiB a second, so a writer that fills memory faster gets ahead of it and counting
    // what was merely handed over would show.
    rkSlowDrive drive(4.0 * 1048576.0);
    rkThroughputRun run = makeRun(rkTestMode::write);
    run.start();
    const rkCameraStream& writer = *plan[0].writer(0);
    double countedAhead = 0.0;
    std::uint64_t storedThen = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (countedAhead == 0.0 && std::chrono::steady_clock::now() < until) {
        const double counted = writer.writtenGB() * 1073741824.0;
        storedThen = drive.stored();
        if (counted > static_cast<double>(storedThen)) countedAhead = counted;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(countedAhead, 0.0) << "counted " << countedAhead << " bytes while the drive held " << storedThen;
    run.finishTest(false);
    EXPECT_GT(drive.stored(), 0u) << "the drive took data";
    EXPECT_LE(writer.writtenGB() * 1073741824.0, static_cast<double>(drive.stored()));
    EXPECT_TRUE(run.judgedRows().at(0).write.measured);
}

namespace {

using Direction = rkRunStreams::Direction;
using Script = rkScriptedStreams::Script;

// Long enough to tell a wait for the deadline from none; short enough that a stalled drive costs
// the test nothing.
constexpr std::chrono::milliseconds kShortStop{50};

// A drive of one 1024-kbps camera needs 0.1375 MB/s.
constexpr double kEnough = 100.0;
// Well under the 0.1375 needed, as 100 is well over it, so no verdict here hangs on rounding at
// the limit.
constexpr double kTooLittle = 0.01;

// Builds a stream that ends after the given number of looks once its stop is asked, with 0 for at
// once. Its average while running is ample and can differ from the one at its stop, so a test can
// tell which of the two a verdict used.
Script stopsAfter(int looks, double averageAtStop = kEnough)
{
    Script script;
    script.running = rkScriptedStreams::averaging(kEnough);
    script.atStop = rkScriptedStreams::averaging(averageAtStop);
    script.looksAfterStop = looks;
    return script;
}

// Runs over scripted streams: the run's own rules about stopping and judging, with no drive and no
// thread to wait for.
class ScriptedRun : public ::testing::Test {
protected:
    void addDrive(const std::string& name)
    {
        plan.emplace_back();
        plan.back().applySettings(name, 1, 1024, false);
    }
    rkThroughputRun makeRun(rkTestMode mode) { return rkThroughputRun(rkTestSettings{plan, 1, mode}, streams); }
    // indexOf() gives events.size() for an event that did not happen. The second comparison rules
    // that out for the later event, and the first then does so for the earlier one, so a missing
    // event fails the check.
    bool before(const std::string& first, const std::string& second) const
    {
        return streams.indexOf(first) < streams.indexOf(second) && streams.indexOf(second) < streams.events.size();
    }

    rkScriptedStreams streams;
    std::vector<rkDriveConfig> plan;
};

std::string shown(const std::vector<std::string>& events)
{
    std::string text;
    for (const auto& event : events) text += event + "\n";
    return text;
}

}  // namespace

// Every stream is asked to stop before the run waits for any, and all wait against one deadline:
// any number of stalled drives costs one stop timeout, and each of them is a problem with its reason.
TEST_F(ScriptedRun, StalledDrivesShareOneStopDeadlineAndEachIsAProblemWithItsReason)
{
    for (const char* name : {"/first/", "/second/", "/third/"}) {
        addDrive(name);
        streams.script(name, Direction::write, stopsAfter(rkScriptedStreams::kNeverStops));
    }
    rkThroughputRun run = makeRun(rkTestMode::write);
    run.setStopTimeout(kShortStop);
    run.start();
    // asked is taken just before the stop and returned just after it, which brackets the deadline:
    // at least asked + 50 ms and at most returned + 50 ms.
    const auto asked = std::chrono::steady_clock::now();
    run.finishTest(false);
    const auto returned = std::chrono::steady_clock::now();

    // All three requests must come before the first wait. Asking each drive only after waiting for
    // the one before would leave the later ones running through that wait.
    for (const char* stopAsked : {"stop asked /first/ write", "stop asked /second/ write", "stop asked /third/ write"})
        EXPECT_TRUE(before(stopAsked, "waited /first/ write")) << stopAsked << "\n" << shown(streams.events);
    ASSERT_EQ(streams.deadlines.size(), 3u);
    EXPECT_EQ(streams.deadlines[1], streams.deadlines[0]);
    EXPECT_EQ(streams.deadlines[2], streams.deadlines[0]);
    EXPECT_GE(streams.deadlines[0], asked + kShortStop)
        << "the deadline is the stop timeout from when the stop was asked";
    EXPECT_LE(streams.deadlines[0], returned + kShortStop);
    ASSERT_EQ(run.judgedRows().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const rkThroughputRun::Row& row = run.judgedRows()[i];
        EXPECT_EQ(row.srNo, static_cast<int>(i) + 1);
        EXPECT_EQ(row.columns[5], "Problem");
        EXPECT_FALSE(row.write.ok);
        EXPECT_EQ(row.write.reason, rkScriptedStreams::kGivenUp);
    }
    EXPECT_TRUE(run.insufficient());
    EXPECT_EQ(run.resultText(), "Insufficient throughput detected for one or more drives");
}

// A stalled drive early in the plan must not hold back the judgement of a healthy one behind it:
// an average keeps falling while the clock runs.
TEST_F(ScriptedRun, AHealthyDriveAfterAStalledOneIsJudgedAtItsOwnStop)
{
    addDrive("/stalled/");
    addDrive("/healthy/");
    streams.script("/stalled/", Direction::write, stopsAfter(rkScriptedStreams::kNeverStops));
    Script healthy = stopsAfter(1);
    healthy.running = rkScriptedStreams::averaging(kTooLittle);  // what it would show if it were judged later
    streams.script("/healthy/", Direction::write, healthy);
    rkThroughputRun run = makeRun(rkTestMode::write);
    run.setStopTimeout(kShortStop);
    run.start();
    run.finishTest(false);

    // The order shows that the healthy drive is not held up: it is judged after its own end and
    // before the stalled one is given up at the deadline.
    EXPECT_TRUE(before("ended /healthy/ write", "judged /healthy/ write")) << shown(streams.events);
    EXPECT_TRUE(before("judged /healthy/ write", "given up /stalled/ write")) << shown(streams.events);
    ASSERT_EQ(run.judgedRows().size(), 2u);
    EXPECT_EQ(run.judgedRows()[0].srNo, 1);
    EXPECT_EQ(run.judgedRows()[0].drive, "/stalled/");
    EXPECT_EQ(run.judgedRows()[0].write.reason, rkScriptedStreams::kGivenUp);
    const rkThroughputRun::Row& judged = run.judgedRows()[1];
    EXPECT_EQ(judged.srNo, 2);
    EXPECT_EQ(judged.drive, "/healthy/");
    EXPECT_EQ(judged.write.reason, "");
    EXPECT_EQ(judged.columns[5], "OK");
    EXPECT_DOUBLE_EQ(judged.write.averageMBps, kEnough);
}

// Writing and reading at once, a drive is judged once both its directions have ended, and the
// drives are judged in the order their streams end while their rows keep the plan's order.
TEST_F(ScriptedRun, EachDriveIsJudgedOnceBothItsDirectionsHaveEnded)
{
    addDrive("/a/");
    addDrive("/b/");
    addDrive("/c/");
    // A drive is ready when its slower direction is: /c/ at once, /b/ after 1 look, /a/ after 3.
    // The judging order is thus the plan's turned round, so the checks can tell the two orders
    // apart.
    streams.script("/a/", Direction::write, stopsAfter(3));
    streams.script("/a/", Direction::read, stopsAfter(0));
    streams.script("/b/", Direction::write, stopsAfter(0));
    streams.script("/b/", Direction::read, stopsAfter(1));
    streams.script("/c/", Direction::write, stopsAfter(0));
    streams.script("/c/", Direction::read, stopsAfter(0));
    rkThroughputRun run = makeRun(rkTestMode::writeAndRead);
    run.setStopTimeout(std::chrono::seconds(60));  // never reached: every stream ends by itself
    run.start();
    run.finishTest(false);

    // Twelve pairs: for each drive, the end of either direction has to come before the judgement
    // of both.
    for (const std::string drive : {"/a/", "/b/", "/c/"})
        for (const std::string direction : {" write", " read"})
            for (const std::string judged : {" write", " read"})
                EXPECT_TRUE(before("ended " + drive + direction, "judged " + drive + judged))
                    << drive << direction << judged << "\n"
                    << shown(streams.events);
    EXPECT_TRUE(before("judged /c/ write", "judged /b/ write")) << shown(streams.events);
    EXPECT_TRUE(before("judged /b/ write", "judged /a/ write")) << shown(streams.events);
    EXPECT_EQ(streams.indexOf("given up /a/ write"), streams.events.size());
    ASSERT_EQ(run.judgedRows().size(), 3u);
    EXPECT_EQ(run.judgedRows()[0].drive, "/a/");
    EXPECT_EQ(run.judgedRows()[1].drive, "/b/");
    EXPECT_EQ(run.judgedRows()[2].drive, "/c/");
    EXPECT_EQ(run.resultText(), "Throughput OK");
}

// The figures a direction was judged on are the ones of its own stop; a failure of its own makes it
// a problem whatever they are.
TEST(rkThroughputRun, ADirectionIsJudgedOnItsFiguresAtItsStop)
{
    struct Case {
        double runningAverage, averageAtStop;
        std::string failure;
        bool ok;
        const char* why;
    };
    const Case cases[] = {
        {kEnough, kEnough, "", true, "enough throughout"},
        {kEnough, kTooLittle, "", false, "too little by its stop, however it looked before"},
        {kTooLittle, kEnough, "", true, "enough at its stop"},
        {kEnough, kEnough, "Writing to the drive failed: No space left on device", false, "a failure of its own"},
    };
    for (const Case& c : cases) {
        for (const Direction direction : {Direction::write, Direction::read}) {
            rkScriptedStreams streams;
            Script script = stopsAfter(0, c.averageAtStop);
            // Replaces the ample running average that stopsAfter() sets, so the two averages
            // differ in the second and third case and show which one is judged.
            script.running = rkScriptedStreams::averaging(c.runningAverage);
            script.atStop.failure = c.failure;
            streams.script("/drive/", direction, script);
            std::vector<rkDriveConfig> plan(1);
            plan[0].applySettings("/drive/", 1, 1024, false);
            const rkTestMode mode = direction == Direction::write ? rkTestMode::write : rkTestMode::read;
            rkThroughputRun run(rkTestSettings{plan, 1, mode}, streams);
            run.start();
            run.finishTest(false);
            const rkThroughputRun::Row& row = run.judgedRows().at(0);
            // The mode measures one direction, so its side of the row is picked here; the other
            // side has to stay at "--".
            const rkThroughputRun::Direction& judged = direction == Direction::write ? row.write : row.read;
            EXPECT_EQ(judged.ok, c.ok) << c.why;
            EXPECT_DOUBLE_EQ(judged.averageMBps, c.averageAtStop) << c.why;
            // A failure gives its own text and an OK gives an empty one, as failure is empty
            // there. That leaves the shortfall text for the case of 0.01 against the 0.1375
            // needed.
            const std::string reason = !c.failure.empty() || c.ok
                                           ? c.failure
                                           : rkThroughputRun::shortfallReason(row.expectedMBps, c.averageAtStop);
            EXPECT_EQ(judged.reason, reason) << c.why;
            EXPECT_EQ(row.columns[direction == Direction::write ? 5 : 9], c.ok ? "OK" : "Problem") << c.why;
            EXPECT_EQ(row.columns[direction == Direction::write ? 9 : 5], "--") << c.why;
            EXPECT_TRUE(c.ok ? run.sufficient() : run.insufficient()) << c.why;
        }
    }
}
