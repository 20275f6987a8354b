#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <regex>
#include <thread>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkLogicTestResult.h"
#include "dialogs/rkSilentDirections.h"
#include "common/rkUtilsFormat.h"
#include "drives/rkDriveLocks.h"
#include "drives/rkTestMode.h"
#include "rkListedDrives.h"
#include "reports/rkReportHtml.h"
#include "rkRecordingView.h"
#include "support/rkTestMount.h"
#if !defined(_WIN32)
#include "support/rkTestFrozenDrive.h"
#endif

namespace {

namespace ids = rkIds::testResult;

const std::string kStopQuestion =
    "Confirmation: The test is not completed yet. This will end the test.\nDo you want to continue?";
const std::string kComplete = "Sucess: Test Complete";
const std::string kStart = "start " + std::to_string(ids::kTickTimer) + " 1000";

bool writerRuns(const std::vector<rkDriveConfig>& plan)
{
    for (const auto& config : plan)
        if (config.writer(0)->isWriterRunning()) return true;
    return false;
}

// A write test of one drive tested and one ignored, shown as its caller shows it.
struct RunningTest {
    RunningTest()
        : plan{rkPlanSlot(a.root(), 1, 32), rkPlanSlot(b.root(), 1, 32, true)},
          logic(std::make_unique<rkLogicTestResult>(view, rkTestSettings{plan, 1, rkTestMode::write}))
    {
        view.attach(*logic);
        logic->onInit();
        logic->onShown();
    }
    std::vector<std::string> lines() const
    {
        return {view.text(ids::kStatus), view.text(ids::kProgress), view.text(ids::kResult)};
    }

    rkTestFolder a, b;
    std::vector<rkDriveConfig> plan;
    rkRecordingView view;
    std::unique_ptr<rkLogicTestResult> logic;
};

}  // namespace

TEST(rkLogicTestResult, StartsTheStreamsAndBothTimersWithBlankLines)
{
    RunningTest test;
    const auto& columns = test.view.columns[ids::kRateList];
    ASSERT_EQ(columns.size(), std::size_t(rkThroughputRun::kColumns));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].heading, rkThroughputRun::columnHeadings()[i]);
        EXPECT_EQ(columns[i].width, rkLogicTestResult::columnWidths()[i]);
    }
    EXPECT_EQ(test.lines(), std::vector<std::string>(3, ""));
    EXPECT_EQ(test.view.timerLog,
              (std::vector<std::string>{"start " + std::to_string(ids::kEndTimer) + " 60000", kStart}));
    // The ignored drive has no row.
    const auto rows = test.view.rowTexts(ids::kRateList);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rfind("1|" + test.a.root() + "|0.004 MB/s|", 0), 0u) << rows[0];
    EXPECT_TRUE(test.logic->isRunning());
    EXPECT_TRUE(writerRuns(test.plan));

    // Shown again, the test does not start again.
    test.logic->onShown();
    EXPECT_EQ(test.view.timerLog.size(), 2u);
}

TEST(rkLogicTestResult, EachTickRefreshesTheRowsAndLinesAndRearmsItself)
{
    RunningTest test;
    test.view.rows.clear();
    test.view.timerLog.clear();
    test.logic->onTimer(ids::kTickTimer);
    EXPECT_EQ(test.view.timerLog, (std::vector<std::string>{"kill " + std::to_string(ids::kTickTimer), kStart}));
    EXPECT_EQ(test.view.rowTexts(ids::kRateList).size(), 1u);
    EXPECT_EQ(test.view.text(ids::kStatus), "Processing...");
    EXPECT_TRUE(
        std::regex_match(test.view.text(ids::kProgress), std::regex(R"(\d+% complete\. \(0\d\d seconds remaining\))")))
        << test.view.text(ids::kProgress);
    EXPECT_EQ(test.view.text(ids::kResult), "");
    EXPECT_EQ(test.view.text(rkIds::kCancel), "");
}

// "Save Report..." is offered once the record of the test is whole, and the record holds the
// validation figures it was given.
TEST(rkLogicTestResult, TheReportIsOfferedOnceTheTestHasEndedWithTheValidationFigures)
{
    rkTestFolder drive;
    std::vector<rkDriveConfig> plan{rkPlanSlot(drive.root(), 1, 32)};
    plan[0].setRetentionDays(1);
    rkValidationFigures figures;
    figures.space = {{drive.root(), 5000.0, 2100.0}};
    figures.options.fillPercent = 60;
    figures.percentFull = {{drive.root(), 60.4}};
    rkDriveHealth disk;
    disk.device = "/dev/sdx";
    figures.health[drive.root()] = {disk};
    rkRecordingView view;
    rkLogicTestResult logic(view, rkTestSettings{plan, 1, rkTestMode::write}, figures);
    view.attach(logic);
    logic.onInit();
    logic.onShown();
    EXPECT_FALSE(view.enabled.at(ids::kSaveReport));
    logic.onCommand(ids::kSaveReport);
    EXPECT_TRUE(view.isOpen()) << "the command never closes the dialog";
    logic.onTimer(ids::kEndTimer);
    EXPECT_TRUE(view.enabled.at(ids::kSaveReport));
    ASSERT_EQ(logic.record().validation().size(), 1u);
    EXPECT_EQ(logic.record().validation()[0].availableMB, 5000.0);
    // The days the drive should hold, how full it was made and its disks' health reach the page.
    const rkRunRecord::PlannedDrive* planned = logic.record().plannedDrive(drive.root());
    ASSERT_NE(planned, nullptr);
    EXPECT_EQ(planned->retention.days, 1u);
    EXPECT_EQ(planned->retention.verdict(), "Retention OK");
    EXPECT_EQ(planned->percentFull, 60.4);
    ASSERT_EQ(planned->health.size(), 1u);
    EXPECT_EQ(planned->health[0].device, "/dev/sdx");
    const std::string page = rkReportHtml::page(logic.record());
    EXPECT_NE(page.find("<section class=\"retention\">"), std::string::npos);
    EXPECT_TRUE(logic.record().outcome().ended()) << "the record is closed";
}

// "Save Report...": nothing is asked while the test runs; once it has ended, the "Save As" dialog
// suggests the page's own name, and the page goes whole to the file chosen, or a box says why not.
TEST(rkLogicTestResult, SaveReportWritesThePageWholeToTheChosenFileOnceTheTestHasEnded)
{
    enum class Target { newFile, existingFile, cancelled, missingFolder };
    const struct Case {
        Target target;
        const char* name;
        bool saved;
    } cases[] = {
        {Target::newFile, "report of the test.html", true},
        {Target::existingFile, "report.html", true},
        {Target::cancelled, "", false},
        {Target::missingFolder, "missing/report.html", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rkTestFolder drive, reports;
        std::vector<rkDriveConfig> plan{rkPlanSlot(drive.root(), 1, 32)};
        rkRecordingView view;
        rkLogicTestResult logic(view, rkTestSettings{plan, 1, rkTestMode::write});
        view.attach(logic);
        logic.onInit();
        logic.onShown();
        const std::filesystem::path target = reports.path() / c.name;
        if (c.target != Target::cancelled) view.saveFileAnswer = target.string();
        if (c.target == Target::existingFile) std::ofstream(target) << "the report of an earlier test";

        logic.onCommand(ids::kSaveReport);
        EXPECT_TRUE(view.saveFilesAsked.empty()) << "nothing to report while the test runs";
        logic.onTimer(ids::kEndTimer);
        view.asked.clear();
        logic.onCommand(ids::kSaveReport);

        ASSERT_EQ(view.saveFilesAsked.size(), 1u);
        const rkSaveFileQuestion& question = view.saveFilesAsked[0];
        EXPECT_EQ(question.caption, "Save Report");
        EXPECT_EQ(question.suggestedName, rkReportHtml::fileName(logic.record()));
        EXPECT_EQ(question.kindName, "Report page");
        EXPECT_EQ(question.suffixes, (std::vector<std::string>{"html", "htm"}));
        EXPECT_TRUE(view.isOpen());
        std::vector<std::filesystem::path> left;
        for (const auto& entry : std::filesystem::directory_iterator(reports.path())) left.push_back(entry.path());
        EXPECT_EQ(view.text(ids::kSaved), c.saved ? "Report saved to " + target.string() : "")
            << "a saved report is confirmed in the dialog's own line";
        if (c.saved) {
            EXPECT_TRUE(view.asked.empty());
            std::ifstream written(target, std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
            EXPECT_EQ(text, rkReportHtml::page(logic.record()));
            EXPECT_EQ(left, std::vector<std::filesystem::path>{target}) << "no temporary file stays beside it";
            continue;
        }
        EXPECT_TRUE(left.empty()) << "nothing is left behind";
        if (c.target == Target::cancelled) {
            EXPECT_TRUE(view.asked.empty());
            continue;
        }
        ASSERT_EQ(view.asked.size(), 1u);
        const std::string prefix = "Unable to save the report to " + target.string() + ": ";
        EXPECT_EQ(view.asked[0].text.rfind(prefix, 0), 0u) << view.asked[0].text;
        EXPECT_GT(view.asked[0].text.size(), prefix.size()) << "with the reason";
        EXPECT_EQ(view.asked[0].caption, "Save Report");
        EXPECT_EQ(view.asked[0].buttons, rkQuestionButtons::ok);
        EXPECT_EQ(view.asked[0].icon, rkQuestionIcon::warning);
    }
}

TEST(rkLogicTestResult, TheEndTimerFinishesTheTestAndTheButtonThenCloses)
{
    RunningTest test;
    test.logic->onTimer(ids::kEndTimer);
    EXPECT_FALSE(test.logic->isRunning());
    EXPECT_FALSE(writerRuns(test.plan));
    EXPECT_TRUE(test.view.timers.empty());
    EXPECT_EQ(test.view.shown(), std::vector<std::string>{kComplete});
    EXPECT_EQ(test.view.asked[0].buttons, rkQuestionButtons::ok);
    // The verdict of a few milliseconds' writing is the run's to give; the line shows it.
    EXPECT_EQ(test.lines(),
              (std::vector<std::string>{"Processing Complete", "100% complete.", test.logic->run().resultText()}));
    EXPECT_FALSE(test.logic->run().resultText().empty());
    EXPECT_EQ(test.view.text(rkIds::kCancel), "Close");
    EXPECT_TRUE(test.view.isOpen());

    test.logic->onCommand(rkIds::kCancel);
    EXPECT_EQ(test.view.closed, std::vector<rkDialogResult>{rkDialogResult::cancel});
    EXPECT_EQ(test.view.asked.size(), 1u);
}

TEST(rkLogicTestResult, StopTestAsksAndOnlyYesEndsTheTestWithoutClosing)
{
    RunningTest test;
    test.logic->onTimer(ids::kTickTimer);
    const std::string progress = test.view.text(ids::kProgress);
    test.logic->onCommand(rkIds::kCancel);
    EXPECT_TRUE(test.logic->isRunning());
    EXPECT_TRUE(writerRuns(test.plan));
    EXPECT_EQ(test.view.text(rkIds::kCancel), "");

    test.view.answer(rkAnswer::yes);
    test.logic->onCommand(rkIds::kCancel);
    EXPECT_TRUE(test.view.isOpen());
    EXPECT_FALSE(test.logic->isRunning());
    EXPECT_FALSE(writerRuns(test.plan));
    EXPECT_TRUE(test.view.timers.empty());
    // The averages so far keep their verdicts in the rows, but the result line does not pass the run.
    const std::string stopped = rkRunOutcome::stoppedAfter(test.logic->record().secondsRun(), 60);
    const std::vector<std::string> lines = test.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Processing Aborted");
    EXPECT_EQ(lines[1], progress);
    EXPECT_EQ(lines[2].rfind("Not proven: " + stopped + ": not proven", 0), 0u) << lines[2];
    EXPECT_FALSE(test.logic->run().resultText().empty());
    EXPECT_EQ(test.view.text(rkIds::kCancel), "Close");
    EXPECT_EQ(test.view.shown(), (std::vector<std::string>{kStopQuestion, kStopQuestion}));

    test.logic->onCommand(rkIds::kCancel);
    EXPECT_EQ(test.view.closed, std::vector<rkDialogResult>{rkDialogResult::cancel});
    EXPECT_EQ(test.view.asked.size(), 2u);
}

TEST(rkLogicTestResult, ATestThatEndsWhileTheStopQuestionIsOpenStaysComplete)
{
    RunningTest test;
    // Like a real box, the question lets the end timer in before it is answered.
    test.view.whileAsking = [&](const rkQuestion& question) {
        if (question.buttons == rkQuestionButtons::yesNo) test.logic->onTimer(ids::kEndTimer);
    };
    test.view.answer(rkAnswer::yes);
    test.logic->onCommand(rkIds::kCancel);
    EXPECT_EQ(test.lines()[0], "Processing Complete");
    EXPECT_EQ(test.lines()[1], "100% complete.");
    EXPECT_EQ(test.view.shown(), (std::vector<std::string>{kStopQuestion, kComplete}));
    EXPECT_TRUE(test.view.isOpen());
}

TEST(rkLogicTestResult, EveryWayOutOfARunningTestStopsTheStreams)
{
    enum class Way { acceptKey, endedFromOutside, destroyed };
    for (const Way way : {Way::acceptKey, Way::endedFromOutside, Way::destroyed}) {
        RunningTest test;
        ASSERT_TRUE(writerRuns(test.plan));
        if (way == Way::acceptKey) test.logic->onCommand(rkIds::kOk);
        if (way == Way::endedFromOutside) test.logic->onEnded();
        if (way == Way::destroyed) test.logic.reset();
        EXPECT_FALSE(writerRuns(test.plan));
        EXPECT_TRUE(test.view.asked.empty());
        if (way == Way::acceptKey) {
            EXPECT_EQ(test.view.closed, std::vector<rkDialogResult>{rkDialogResult::cancel});
        }
    }
}

TEST(rkLogicTestResult, CellsCarryTheirTextOrTheSustainedRateAndTheReasonAsTooltips)
{
    rkThroughputRun::Row failed;
    failed.columns = {"1",  "/mnt/a/", "1100.000 MB/s", "1379.463 MB/s", "1016.904 MB/s", "Problem", "--", "--",
                      "--", "--"};
    failed.write.measured = true;
    failed.write.sustainedMBps = 12.5;
    failed.write.reason = "writing failed: No space left on device";
    rkThroughputRun::Row kept = failed;
    kept.write.reason.clear();
    kept.write.sustainedMBps = 0.0;

    const rkListRow cells = rkLogicTestResult::cellsOf(failed);
    ASSERT_EQ(cells.size(), std::size_t(rkThroughputRun::kColumns));
    EXPECT_EQ(cells[4].toolTip, "1016.904 MB/s\nSustained: 12.500 MB/s");
    EXPECT_EQ(cells[5].toolTip, "Problem: writing failed: No space left on device");
    EXPECT_EQ(cells[9].toolTip, "--");
    const rkListRow plain = rkLogicTestResult::cellsOf(kept);
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(plain[i].toolTip, failed.columns[i]);

    // A Problem row whose drive kept up nothing still says so beside its average.
    rkThroughputRun::Row stalled = failed;
    stalled.write.sustainedMBps = 0.0;
    EXPECT_EQ(rkLogicTestResult::cellsOf(stalled)[4].toolTip, "1016.904 MB/s\nSustained: 0.000 MB/s");
}

// A direction that moves no data for two seconds says so in its Result cell, with the seconds it
// has been still, until it moves again; one that moves, or is not measured, keeps its cell.
TEST(rkSilentDirections, ADirectionStillForTwoSecondsIsNotAnswering)
{
    using Clock = rkSilentDirections::Clock;
    const Clock::time_point start = Clock::now();
    rkSilentDirections silent;
    silent.start(start);
    const auto rowAt = [](double writeMBps) {
        rkThroughputRun::Row row;
        row.drive = "/mnt/a/";
        row.columns = {"1", "/mnt/a/", "0.004 MB/s", "", "", "OK", "--", "--", "--", "--"};
        row.write.measured = true;
        row.write.currentMBps = writeMBps;
        return row;
    };
    struct Case {
        int atMs;
        double writeMBps;
        std::string result;
    };
    const Case cases[] = {
        {1000, 0.0, "OK"},                   // still for a second only
        {1999, 0.0, "OK"},                   // not yet two
        {2000, 0.0, "Not answering (2 s)"},  // still since the start
        {3600, 0.0, "Not answering (3 s)"},  // whole seconds
        {4000, 12.5, "OK"},                  // moved again
        {5000, 0.0, "OK"},                   // still for one second since
        {7200, 0.0, "Not answering (3 s)"},  // counted from its last move
    };
    for (const Case& c : cases) {
        const std::vector<rkThroughputRun::Row> rows{rowAt(c.writeMBps)};
        std::vector<rkListRow> cells{rkLogicTestResult::cellsOf(rows[0])};
        silent.mark(rows, cells, start + std::chrono::milliseconds(c.atMs));
        EXPECT_EQ(cells[0][5].text, c.result) << c.atMs;
        if (c.result != "OK") {
            EXPECT_EQ(cells[0][5].toolTip, c.result + ": no data written to the drive for " + c.result.substr(15, 1) +
                                               " s; the drive does not answer");
        }
        EXPECT_EQ(cells[0][9].text, "--") << "the read direction is not measured";
    }

    // A direction whose thread ended on a failure of its own keeps the verdict that says why.
    rkThroughputRun::Row failed = rowAt(0.0);
    failed.write.failed = true;
    failed.columns[5] = "Problem";
    std::vector<rkListRow> cells{rkLogicTestResult::cellsOf(failed)};
    silent.mark({failed}, cells, start + std::chrono::milliseconds(9000));
    EXPECT_EQ(cells[0][5].text, "Problem");
}

// The screen shows what was judged: once the test has ended, each row holds its drive's final
// figures and verdicts, the same the record (and so the saved report) holds, not the last tick's.
TEST(rkLogicTestResult, TheRowsShowTheJudgedFiguresOnceTheTestHasEnded)
{
    enum class End { endTimer, confirmedStop };
    for (const End end : {End::endTimer, End::confirmedStop}) {
        RunningTest test;
        ASSERT_TRUE(waitUntil([&] { return test.plan[0].writer(0)->writtenGB() > 0; }));
        test.logic->onTimer(ids::kTickTimer);
        const auto lastTick = test.view.rows.at(ids::kRateList);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (end == End::endTimer) {
            test.logic->onTimer(ids::kEndTimer);
        } else {
            test.view.answer(rkAnswer::yes);
            test.logic->onCommand(rkIds::kCancel);
        }
        ASSERT_FALSE(test.logic->isRunning());
        const auto& judged = test.logic->run().judgedRows();
        ASSERT_EQ(judged.size(), 1u);
        const auto& shown = test.view.rows.at(ids::kRateList);
        ASSERT_EQ(shown.size(), 1u);
        const rkListRow expected = rkLogicTestResult::cellsOf(judged[0]);
        for (std::size_t c = 0; c < expected.size(); ++c) {
            EXPECT_EQ(shown[0][c].text, expected[c].text) << c;
            EXPECT_EQ(shown[0][c].toolTip, expected[c].toolTip) << c;
        }
        ASSERT_EQ(test.logic->record().judged().size(), 1u);
        EXPECT_EQ(shown[0][4].text, rkFormat("%.3f MB/s", test.logic->record().judged()[0].write.averageMBps))
            << "the average the report holds";
        // The writer ran on between the last tick and its stop, so the figures moved.
        EXPECT_NE(shown[0][4].text + shown[0][3].text, lastTick[0][4].text + lastTick[0][3].text);
    }
}

namespace {

// A one-drive write test held as validation leaves it, ended by its end timer; `change` runs
// while the test runs. The judged row's Result cell as the dialog shows it, and the reason judged.
void expectTheReasonAsTheResultsTooltip(const std::string& root, std::uint32_t cameras, std::uint32_t kbps,
                                        const std::function<void()>& change,
                                        const std::function<std::string(const rkThroughputRun::Row&)>& reasonOf)
{
    rkDriveLocks locks;
    ASSERT_TRUE(locks.lock(root));
    std::vector<rkDriveConfig> plan{rkPlanSlot(root, cameras, kbps)};
    rkRecordingView view;
    rkLogicTestResult logic(view, rkTestSettings{plan, 1, rkTestMode::write});
    view.attach(logic);
    logic.onInit();
    logic.onShown();
    ASSERT_TRUE(waitUntil([&] { return plan[0].writer(0)->writtenGB() > 0; }));
    change();
    logic.onTimer(ids::kEndTimer);
    ASSERT_FALSE(logic.isRunning());

    const rkThroughputRun::Row& judged = logic.run().judgedRows().at(0);
    EXPECT_EQ(judged.write.reason.rfind(reasonOf(judged), 0), 0u) << judged.write.reason;
    const auto& shown = view.rows.at(ids::kRateList);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0][5].text, "Problem");
    EXPECT_EQ(shown[0][5].toolTip, "Problem: " + judged.write.reason);
    EXPECT_EQ(logic.record().judged().at(0).write.reason, judged.write.reason) << "the report holds the same reason";
    EXPECT_EQ(view.text(ids::kResult), "Insufficient throughput detected for one or more drives");
}

}  // namespace

// A reason found when the test stops reaches the Result cell's tooltip as it reaches the report.
TEST(rkLogicTestResult, AnAverageShortOfTheNeedIsTheResultsTooltipWithItsFigures)
{
    rkTestFolder drive;
    // Needs well over a terabyte a second.
    expectTheReasonAsTheResultsTooltip(
        drive.root(), 9999, 102400, [] {},
        [](const rkThroughputRun::Row& judged) {
            return rkThroughputRun::shortfallReason(judged.expectedMBps, judged.write.averageMBps);
        });
}

TEST(rkLogicTestResult, ADriveChangedDuringTheTestIsTheResultsTooltip)
{
    rkTestMount drive("size=3g");
    if (!drive.available()) GTEST_SKIP() << "needs root to mount a file system";
    expectTheReasonAsTheResultsTooltip(
        drive.root(), 1, 32, [&] { drive.detach(); },
        [](const rkThroughputRun::Row&) { return std::string(rkThroughputRun::kChangedReason); });
}

TEST(rkLogicTestResult, OnlyTheDriveColumnIsCapped)
{
    RunningTest test;
    const auto& columns = test.view.columns[ids::kRateList];
    ASSERT_EQ(columns.size(), std::size_t(rkThroughputRun::kColumns));
    for (std::size_t i = 0; i < columns.size(); ++i)
        EXPECT_EQ(columns[i].maxWidth, i == 1 ? rkDriveColumnMaxWidth : 0) << i;
}

TEST(rkListColumn, AColumnFitsItsContentsBetweenItsTableWidthAndItsCap)
{
    struct Case {
        rkListColumn column;
        int contents;
        int fitted;
    };
    const Case cases[] = {
        {{"Drive", 50, 160}, 20, 50},     // never narrower than the table
        {{"Drive", 50, 160}, 120, 120},   // as wide as its contents
        {{"Drive", 50, 160}, 900, 160},   // a long root stops at the cap
        {{"Drive", 200, 160}, 900, 200},  // a cap below the table width leaves the table width
        {{"Rate", 90, 0}, 900, 900},      // no cap
    };
    for (const Case& c : cases) EXPECT_EQ(c.column.fittedWidth(c.contents), c.fitted) << c.contents;
}

#if !defined(_WIN32)
// A drive that stops answering while the test runs reads "Not answering" in its Result cell
// rather than "OK" at 0.000 MB/s, its tooltip says why, and the verdict at the end is the run's
// own, never that mark.
TEST(rkLogicTestResult, AFrozenDriveShowsNotAnsweringWhileTheTestRuns)
{
    rkDriveLocks locks;
    std::vector<rkDriveConfig> plan;
    rkRecordingView view;
    // Declared before the drive, so that the drive thaws before the test's streams are joined.
    std::unique_ptr<rkLogicTestResult> logic;
    // Room for the 2048 MB reserve the writer keeps free.
    rkTestFrozenDrive drive(3072);
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    ASSERT_TRUE(locks.lock(drive.root()));
    plan.push_back(rkPlanSlot(drive.root(), 1, 32));
    logic = std::make_unique<rkLogicTestResult>(view, rkTestSettings{plan, 1, rkTestMode::write});
    view.attach(*logic);
    logic->onInit();
    logic->onShown();
    const auto resultCell = [&] { return view.rows.at(ids::kRateList).at(0)[5]; };
    ASSERT_TRUE(waitUntil([&] {
        logic->onTimer(ids::kTickTimer);
        return resultCell().text == "OK";
    })) << resultCell().text;
    ASSERT_TRUE(drive.freeze());
    ASSERT_TRUE(waitUntil([&] {
        logic->onTimer(ids::kTickTimer);
        return resultCell().text.rfind("Not answering (", 0) == 0;
    })) << resultCell().text;
    const rkListCell shown = resultCell();
    EXPECT_TRUE(std::regex_match(shown.text, std::regex(R"(Not answering \([2-9]\d* s\))"))) << shown.text;
    EXPECT_EQ(shown.toolTip.rfind(shown.text + ": no data written to the drive for ", 0), 0u) << shown.toolTip;
    EXPECT_EQ(view.rows.at(ids::kRateList).at(0)[3].text, "0.000 MB/s");

    drive.thaw();
    logic->onTimer(ids::kEndTimer);
    ASSERT_FALSE(logic->isRunning());
    const std::string judged = logic->run().judgedRows().at(0).columns[5];
    EXPECT_EQ(resultCell().text, judged) << "the end shows the run's verdict";
    EXPECT_TRUE(judged == "OK" || judged == "Problem") << judged;
}
#endif
