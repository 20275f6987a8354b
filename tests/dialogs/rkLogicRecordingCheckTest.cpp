/*
 * Runs the recording check dialog's logic with real camera writers on temporary folders, while a
 * recording view takes the place of the window. The settings and the validation figures go in at
 * construction, `onInit` sets up the view, and `onShown` starts the cameras and the timers. Tests
 * do not wait out the minute: they call `onTimer` or `onCommand` themselves to end the check, then
 * compare the rows, the result line, the record and the saved page with what the run judged. The
 * cell texts are tested on figures filled in by hand. Tests that need a drive of their own are
 * skipped where it cannot be had.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "common/rkUtilsFormat.h"
#include "dialogs/rkControlIds.h"
#include "dialogs/rkLogicRecordingCheck.h"
#include "drives/rkDriveLocks.h"
#include "reports/rkRecordingReport.h"
#include "rkListedDrives.h"
#include "rkRecordingView.h"
#include "runs/rkRunOutcome.h"
#include "runs/rkRunVerdict.h"
#include "support/rkTestMount.h"
#if !defined(_WIN32)
#include "support/rkTestFrozenDrive.h"
#endif

namespace {

namespace ids = rkIds::recordingCheck;

const std::string kStopQuestion =
    "Confirmation: The test is not completed yet. This will end the test.\nDo you want to continue?";
const std::string kComplete = "Sucess: Test Complete";

// A check of one drive recorded and one ignored, shown as its caller shows it.
struct RunningCheck {
    // Describes the recorded drive alone. It reads `a`, so it can be called while `logic` is being
    // built, but only because `a` is declared earlier. The 5000.0 turns up again in the record
    // that the report test reads.
    rkValidationFigures figures() const
    {
        rkValidationFigures validation;
        validation.space = {{a.root(), 5000.0, 2100.0}};
        return validation;
    }

    // The first slot has 2 cameras at 512 kbps; the second is marked as ignored, so it must get no
    // row. The 1 is the length of the check in minutes.
    RunningCheck()
        : plan{rkPlanSlot(a.root(), 2, 512), rkPlanSlot(b.root(), 1, 32, true)},
          logic(std::make_unique<rkLogicRecordingCheck>(view, rkTestSettings{plan, 1, rkTestMode::write}, figures()))
    {
        view.attach(*logic);
        logic->onInit();
        // Being shown is what starts the cameras and the timers, so every test that builds this
        // struct begins with a check already running.
        logic->onShown();
    }
    std::vector<std::string> lines() const
    {
        return {view.text(ids::kStatus), view.text(ids::kProgress), view.text(ids::kResult)};
    }
    // True once at least one frame is on the drive. Tests wait for this before they end a check,
    // so that there is something to judge.
    bool framesWritten() const
    {
        return waitUntil([&] { return logic->run().framesWritten() > 0; });
    }

    // The order matters: the settings work on `plan` itself, and the logic is built from `view`.
    // Declared last, the logic is destroyed first, while the folders its cameras write to still
    // exist.
    rkTestFolder a, b;
    std::vector<rkDriveConfig> plan;
    rkRecordingView view;
    std::unique_ptr<rkLogicRecordingCheck> logic;
};

std::string fileText(const std::filesystem::path& path)
{
    // Binary mode keeps line ends as they are in the file, so the text can be compared with the
    // page byte for byte. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The rows shown are the judged drives' cells, cell for cell, tooltips too.
void expectJudgedRows(const rkRecordingView& view, const rkLogicRecordingCheck& logic)
{
    const auto& shown = view.rows.at(ids::kFrameList);
    const auto& judged = logic.run().judged();
    // A failed assert leaves this helper but not the test that called it. It is needed because the
    // loops below index both lists by the judged size.
    ASSERT_EQ(shown.size(), judged.size());
    for (std::size_t r = 0; r < judged.size(); ++r) {
        const rkListRow expected = rkLogicRecordingCheck::cellsOf(judged[r]);
        ASSERT_EQ(shown[r].size(), expected.size());
        for (std::size_t c = 0; c < expected.size(); ++c) {
            EXPECT_EQ(shown[r][c].text, expected[c].text) << r << " " << c;
            EXPECT_EQ(shown[r][c].toolTip, expected[c].toolTip) << r << " " << c;
        }
    }
}

}  // namespace

TEST(rkLogicRecordingCheck, StartsTheCamerasAndBothTimersWithBlankLinesAndOneRowPerRecordedDrive)
{
    RunningCheck check;
    const auto& columns = check.view.columns[ids::kFrameList];
    ASSERT_EQ(columns.size(), std::size_t(rkLogicRecordingCheck::kColumns));
    std::vector<std::string> headings;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        headings.push_back(columns[i].heading);
        EXPECT_EQ(columns[i].width, rkLogicRecordingCheck::columnWidths()[i]);
        // Column 1 is the drive, the one column with a cap on its width.
        EXPECT_EQ(columns[i].maxWidth, i == 1 ? rkDriveColumnMaxWidth : 0) << i;
    }
    EXPECT_EQ(headings,
              (std::vector<std::string>{"Sr No", "Drive", "Frames Due", "Written", "Dropped", "Lateness p99",
                                        "Max Lateness", "Longest Stall", "Playback Late", "Result", "Reason"}));
    EXPECT_EQ(check.lines(), std::vector<std::string>(3, ""));
    // One minute is 60000 ms, so the end timer is set 200 ms past the length of the check; the
    // tick comes once a second.
    EXPECT_EQ(check.view.timerLog, (std::vector<std::string>{"start " + std::to_string(ids::kEndTimer) + " 60200",
                                                             "start " + std::to_string(ids::kTickTimer) + " 1000"}));
    EXPECT_FALSE(check.view.enabled.at(ids::kSaveReport));
    const auto rows = check.view.rowTexts(ids::kFrameList);
    ASSERT_EQ(rows.size(), 1u) << "the ignored drive has no row";
    // Compares the start of the row alone, as the frame figures behind it depend on how far the
    // cameras have got.
    EXPECT_EQ(rows[0].rfind("1|" + check.a.root() + "|", 0), 0u) << rows[0];
    ASSERT_TRUE(check.framesWritten()) << "the cameras record";
    ASSERT_TRUE(check.logic->isRunning());

    // A tick shows the frames so far and the progress, and re-arms itself.
    check.view.timerLog.clear();
    check.logic->onTimer(ids::kTickTimer);
    EXPECT_EQ(check.lines()[0], "Processing...");
    EXPECT_NE(check.lines()[1].find("% complete."), std::string::npos) << check.lines()[1];
    // The tick timer is killed and started anew on each tick, while the end timer must not be
    // touched: restarting it would make the check run longer.
    EXPECT_EQ(check.view.timerLog, (std::vector<std::string>{"kill " + std::to_string(ids::kTickTimer),
                                                             "start " + std::to_string(ids::kTickTimer) + " 1000"}));
    const auto ticked = check.view.rowTexts(ids::kFrameList);
    ASSERT_EQ(ticked.size(), 1u);
    // The third cell is Frames Due, so a row that began with "1|", the drive and "|0|" would mean
    // that the tick had not brought the figures up to date.
    EXPECT_NE(ticked[0].rfind("1|" + check.a.root() + "|0|", 0), 0u) << "frames are due: " << ticked[0];

    // Shown again, the check does not start again.
    check.logic->onShown();
    // Still the two entries of the tick above: a second start would have added timers of its own.
    EXPECT_EQ(check.view.timerLog.size(), 2u);
}

// The end timer ends the check with the run's own result, the rows as judged and "Close".
TEST(rkLogicRecordingCheck, TheEndTimerFinishesTheCheckAndTheButtonThenCloses)
{
    RunningCheck check;
    ASSERT_TRUE(check.framesWritten());
    // Fired by hand long before the minute is over. The logic takes the end timer as the end of
    // the check and does not compare it with the clock, so the outcome is complete.
    check.logic->onTimer(ids::kEndTimer);
    ASSERT_FALSE(check.logic->isRunning());
    EXPECT_TRUE(check.view.timers.empty());
    EXPECT_EQ(check.view.shown(), std::vector<std::string>{kComplete});
    EXPECT_EQ(check.lines(),
              (std::vector<std::string>{"Processing Complete", "100% complete.", check.logic->run().resultText()}));
    EXPECT_EQ(check.logic->run().resultText(), "Recording OK") << "2 cameras of 512 kbps on a tmpfs drop nothing";
    expectJudgedRows(check.view, *check.logic);
    // The last four characters hold the Result cell, "OK", and after the final separator an empty
    // Reason.
    EXPECT_EQ(check.view.rowTexts(ids::kFrameList)[0].substr(check.view.rowTexts(ids::kFrameList)[0].size() - 4),
              "|OK|");
    EXPECT_EQ(check.logic->record().outcome().kind(), rkRunOutcome::Kind::complete);
    EXPECT_TRUE(rkRunVerdict::of(check.logic->record(), check.logic->run().judged()).ok());
    EXPECT_TRUE(check.view.enabled.at(ids::kSaveReport));
    EXPECT_EQ(check.view.text(rkIds::kCancel), "Close");
    EXPECT_TRUE(check.view.isOpen());

    // The same command that asks before stopping a running check now closes at once: the one entry
    // in `asked` is still the completion box.
    check.logic->onCommand(rkIds::kCancel);
    EXPECT_EQ(check.view.closed, std::vector<rkDialogResult>{rkDialogResult::cancel});
    EXPECT_EQ(check.view.asked.size(), 1u);
}

// Stop Test asks first; only Yes stops the check, which then proves nothing whatever its frames:
// the result line, the record and the saved page all say "Not proven".
TEST(rkLogicRecordingCheck, StopTestAsksAndOnlyYesEndsTheCheckNotProven)
{
    RunningCheck check;
    ASSERT_TRUE(check.framesWritten());
    // A tick puts a progress text in place first. Stopping must leave that text as it stands,
    // where a check that ends by its timer replaces it with "100% complete."
    check.logic->onTimer(ids::kTickTimer);
    const std::string progress = check.view.text(ids::kProgress);
    // No answer has been given yet, so the question does not come back as Yes and the check goes
    // on.
    check.logic->onCommand(rkIds::kCancel);
    EXPECT_TRUE(check.logic->isRunning());
    EXPECT_TRUE(check.view.isOpen());

    check.view.answer(rkAnswer::yes);
    check.logic->onCommand(rkIds::kCancel);
    // Stopping and closing are two steps: the dialog stays open with its result and its report,
    // and the next use of the button closes it.
    EXPECT_TRUE(check.view.isOpen());
    ASSERT_FALSE(check.logic->isRunning());
    EXPECT_TRUE(check.view.timers.empty());
    EXPECT_EQ(check.view.shown(), (std::vector<std::string>{kStopQuestion, kStopQuestion}));
    const rkRunVerdict verdict = rkRunVerdict::of(check.logic->record(), check.logic->run().judged());
    EXPECT_EQ(verdict.level(), rkRunVerdict::Level::notProven);
    // Built from the seconds the record counted out of the 60 planned, so the expected text fits
    // however long the test took to get here.
    const std::string stopped = rkRunOutcome::stoppedAfter(check.logic->record().secondsRun(), 60);
    const std::vector<std::string> lines = check.lines();
    EXPECT_EQ(lines[0], "Processing Aborted");
    EXPECT_EQ(lines[1], progress);
    EXPECT_EQ(lines[2], verdict.summary());
    EXPECT_EQ(lines[2].rfind("Not proven: " + stopped, 0), 0u) << lines[2];
    expectJudgedRows(check.view, *check.logic);
    EXPECT_EQ(check.view.text(rkIds::kCancel), "Close");

    rkTestFolder reports;
    check.view.saveFileAnswer = (reports.path() / "stopped.html").string();
    check.logic->onCommand(ids::kSaveReport);
    const std::string page = fileText(reports.path() / "stopped.html");
    // An empty file would pass the comparison below if the page were empty too; looking for the
    // verdict first rules that out.
    EXPECT_NE(page.find("Not proven"), std::string::npos);
    EXPECT_EQ(page, check.logic->reportPage());

    check.logic->onCommand(rkIds::kCancel);
    EXPECT_EQ(check.view.closed, std::vector<rkDialogResult>{rkDialogResult::cancel});
}

TEST(rkLogicRecordingCheck, ACheckThatEndsWhileTheStopQuestionIsOpenStaysComplete)
{
    RunningCheck check;
    // Lets the end timer fire while the question is still on screen. It reacts to the Yes/No
    // question alone, because the completion box also passes through here and would fire the timer
    // a second time.
    check.view.whileAsking = [&](const rkQuestion& question) {
        if (question.buttons == rkQuestionButtons::yesNo) check.logic->onTimer(ids::kEndTimer);
    };
    check.view.answer(rkAnswer::yes);
    check.logic->onCommand(rkIds::kCancel);
    // The Yes arrives after the check has ended, so it must not turn a complete outcome into an
    // aborted one. The completion box follows the stop question in the list because it came up
    // while that was open.
    EXPECT_EQ(check.lines()[0], "Processing Complete");
    EXPECT_EQ(check.logic->record().outcome().kind(), rkRunOutcome::Kind::complete);
    EXPECT_EQ(check.view.shown(), (std::vector<std::string>{kStopQuestion, kComplete}));
}

TEST(rkLogicRecordingCheck, EveryWayOutOfARunningCheckStopsTheCameras)
{
    // Neither way goes through the stop question: one is the OK command, the other the dialog
    // being ended without any command.
    enum class Way { acceptKey, endedFromOutside };
    for (const Way way : {Way::acceptKey, Way::endedFromOutside}) {
        RunningCheck check;
        ASSERT_TRUE(check.framesWritten());
        if (way == Way::acceptKey) check.logic->onCommand(rkIds::kOk);
        if (way == Way::endedFromOutside) check.logic->onEnded();
        EXPECT_FALSE(check.logic->isRunning());
        EXPECT_TRUE(check.view.asked.empty());
        EXPECT_EQ(check.logic->record().outcome().kind(), rkRunOutcome::Kind::aborted);
        // Nothing is written once the writers have been stopped.
        const std::uint64_t written = check.logic->run().framesWritten();
        // Long enough for a camera that was still running to write more frames; an unchanged count
        // shows that the writers are gone and not merely told to stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(check.logic->run().framesWritten(), written);
    }
}

// "Save Report...": nothing while the check runs; then the command line's recording-check page of
// this check, under a name of its own, with the validation before it.
TEST(rkLogicRecordingCheck, SaveReportWritesTheCommandLinesRecordingPageOnceTheCheckHasEnded)
{
    RunningCheck check;
    rkTestFolder reports;
    const std::filesystem::path target = reports.path() / "check.html";
    check.view.saveFileAnswer = target.string();
    // The command is sent although the button is disabled at this point, so the logic has to
    // refuse it by itself.
    check.logic->onCommand(ids::kSaveReport);
    EXPECT_TRUE(check.view.saveFilesAsked.empty()) << "nothing to report while the check runs";
    ASSERT_TRUE(check.framesWritten());
    check.logic->onTimer(ids::kEndTimer);
    // Drops the completion box, so that what `asked` holds from here on comes from saving.
    check.view.asked.clear();
    check.logic->onCommand(ids::kSaveReport);

    ASSERT_EQ(check.view.saveFilesAsked.size(), 1u);
    const rkSaveFileQuestion& question = check.view.saveFilesAsked[0];
    EXPECT_EQ(question.caption, "Save Report");
    // The name is only a suggestion: the file is written to the path the user answered with, here
    // "check.html".
    EXPECT_EQ(question.suggestedName, rkRecordingReport::fileName(check.logic->record()));
    EXPECT_EQ(question.suggestedName.rfind("recording-report-", 0), 0u) << question.suggestedName;
    EXPECT_EQ(question.suffixes, (std::vector<std::string>{"html", "htm"}));
    EXPECT_TRUE(check.view.asked.empty());
    const std::string page = fileText(target);
    // The page is built a second time from the same record, settings and judged drives, so it must
    // depend on nothing else, such as the moment of saving.
    EXPECT_EQ(page, rkRecordingReport::page(check.logic->record(), check.logic->run().settings(),
                                            check.logic->run().judged()));
    ASSERT_EQ(check.logic->record().validation().size(), 1u);
    EXPECT_EQ(check.logic->record().validation()[0].availableMB, 5000.0);
    EXPECT_NE(page.find("Recording check"), std::string::npos);

    // A folder that is not there: a box says why, and nothing is left behind.
    check.view.saveFileAnswer = (reports.path() / "missing" / "check.html").string();
    check.logic->onCommand(ids::kSaveReport);
    ASSERT_EQ(check.view.asked.size(), 1u);
    EXPECT_EQ(check.view.asked[0].caption, "Save Report");
    EXPECT_EQ(check.view.asked[0].icon, rkQuestionIcon::warning);
    // The missing folder must not be created to make the save work.
    EXPECT_FALSE(std::filesystem::exists(reports.path() / "missing"));
}

// Each figure in its column, in the command line's words; the reason of a problem, also of its
// playback, beside the verdict and as the Result cell's tooltip.
TEST(rkLogicRecordingCheck, CellsShowTheFramesLatenessStallPlaybackAndTheReason)
{
    rkRecordingRun::Drive ok;
    ok.srNo = 1;
    ok.drive = "/mnt/video1/";
    ok.framesDue = 6000;
    ok.framesWritten = 6000;
    ok.latenessP99Ms = 0.25;
    ok.latenessMaxMs = 12.5;
    ok.longestStallMs = 40.0;

    // Starts as a copy of the drive without problems, so that the fields set below are what makes
    // the difference: 5588 written and 412 dropped add up to the 6000 due.
    rkRecordingRun::Drive dropped = ok;
    dropped.framesWritten = 5588;
    dropped.framesDropped = 412;
    dropped.latenessMaxMs = 3212.5;
    dropped.longestStallMs = 3212.6;
    dropped.ok = false;
    // The times are given in milliseconds: a stall of 3212.5 reads as "3.2 s" and its moment,
    // 41020.0, as "00:41". The Longest Stall cell shows three decimals instead, so 3212.6 becomes
    // "3.213 s".
    dropped.reason = rkRecordingRun::dropReason(412, 3212.5, 41020.0);

    rkRecordingRun::Drive playbackLate = ok;
    // A number of streams above 0 is what fills the Playback Late cell. The drive without any
    // leaves it empty, while `playbackOk` with 2 streams and no late frame shows "0".
    playbackLate.playback.streams = 2;
    playbackLate.playback.framesLate = 120;
    // The drive's own `ok` stays true, yet the row must say "Problem": the verdict joins recording
    // and playback, and the reason then begins with "playback:".
    playbackLate.playback.ok = false;
    playbackLate.playback.reason = rkRecordingRun::lateReason(120, 750, 2300.0);

    rkRecordingRun::Drive playbackOk = ok;
    playbackOk.playback.streams = 2;

    const struct Case {
        const rkRecordingRun::Drive& drive;
        const char* row;
        const char* resultTip;
    } cases[] = {
        {ok, "1|/mnt/video1/|6000|6000|0|0.250 ms|12.500 ms|0.040 s||OK|", "OK"},
        {dropped,
         "1|/mnt/video1/|6000|5588|412|0.250 ms|3212.500 ms|3.213 s||Problem|412 frames dropped; longest "
         "stall 3.2 s at 00:41",
         "Problem: 412 frames dropped; longest stall 3.2 s at 00:41"},
        {playbackLate,
         "1|/mnt/video1/|6000|6000|0|0.250 ms|12.500 ms|0.040 s|120|Problem|playback: 120 of 750 "
         "frames late; worst 2.3 s behind",
         "Problem: playback: 120 of 750 frames late; worst 2.3 s behind"},
        {playbackOk, "1|/mnt/video1/|6000|6000|0|0.250 ms|12.500 ms|0.040 s|0|OK|", "OK"},
    };
    for (const Case& c : cases) {
        const rkListRow cells = rkLogicRecordingCheck::cellsOf(c.drive);
        std::string line;
        // The separator goes before every cell but the first, so an expected row that ends in "|"
        // has an empty Reason.
        for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "|" : "") + cells[i].text;
        EXPECT_EQ(line, c.row);
        EXPECT_EQ(cells[rkLogicRecordingCheck::kResultColumn].toolTip, c.resultTip);
        EXPECT_EQ(cells[rkLogicRecordingCheck::kDriveColumn].toolTip, "/mnt/video1/");
    }
}

#if !defined(_WIN32)
// A drive that stops taking writes for 3 s drops the frames its buffers cannot hold: the dialog
// shows the run's own reason and result, and the check is a problem on every face.
TEST(rkLogicRecordingCheck, FramesDroppedOnAStalledDriveAreTheDrivesProblemWithTheRunsReason)
{
    rkTestFrozenDrive drive(2600);
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    rkDriveLocks locks;
    ASSERT_TRUE(locks.lock(drive.root()));
    // Four cameras at 1024 on this one drive, so frames keep coming due while it takes no writes.
    std::vector<rkDriveConfig> plan{rkPlanSlot(drive.root(), 4, 1024)};
    rkRecordingView view;
    auto logic = std::make_unique<rkLogicRecordingCheck>(view, rkTestSettings{plan, 1, rkTestMode::write});
    view.attach(*logic);
    logic->onInit();
    logic->onShown();
    // The cameras must be writing before the drive is frozen, otherwise the stall would fall on
    // the start of the check and not in the middle of it.
    ASSERT_TRUE(waitUntil([&] { return logic->run().framesWritten() > 0; }));
    ASSERT_TRUE(drive.freeze());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // The drive takes writes again before the end timer is fired, so the check does not have to
    // finish on a frozen drive.
    drive.thaw();
    logic->onTimer(ids::kEndTimer);
    ASSERT_FALSE(logic->isRunning());

    const rkRecordingRun::Drive& judged = logic->run().judged().at(0);
    // An assert, because the reason compared below is the one for dropped frames and exists only
    // if some were dropped.
    ASSERT_GT(judged.framesDropped, 0u);
    const auto& shown = view.rows.at(ids::kFrameList);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0][rkLogicRecordingCheck::kResultColumn].text, "Problem");
    EXPECT_EQ(shown[0].back().text, judged.reason);
    EXPECT_EQ(judged.reason.rfind(std::to_string(judged.framesDropped) + " frames dropped; longest stall ", 0), 0u)
        << judged.reason;
    EXPECT_EQ(view.text(ids::kResult), "Recording problem detected for one or more drives");
    EXPECT_EQ(rkRunVerdict::of(logic->record(), logic->run().judged()).level(), rkRunVerdict::Level::problem);
    logic.reset();
}
#endif

TEST(rkLogicRecordingCheck, ADriveChangedDuringTheCheckIsAProblemOfThatDrive)
{
    rkTestMount drive("size=3g");
    if (!drive.available()) GTEST_SKIP() << "needs root to mount a file system";
    rkDriveLocks locks;
    ASSERT_TRUE(locks.lock(drive.root()));
    std::vector<rkDriveConfig> plan{rkPlanSlot(drive.root(), 1, 32)};
    rkRecordingView view;
    rkLogicRecordingCheck logic(view, rkTestSettings{plan, 1, rkTestMode::write});
    view.attach(logic);
    logic.onInit();
    logic.onShown();
    ASSERT_TRUE(waitUntil([&] { return logic.run().framesWritten() > 0; }));
    // Taken away after frames were written and before the check ends, so the change has to be
    // noticed by the run itself.
    drive.detach();
    logic.onTimer(ids::kEndTimer);

    const rkRecordingRun::Drive& judged = logic.run().judged().at(0);
    // The change is the reason given for the drive, in the words the throughput run uses too, and
    // the row, the record and the result line must all agree with it.
    EXPECT_EQ(judged.reason, rkThroughputRun::kChangedReason);
    const auto& shown = view.rows.at(ids::kFrameList);
    EXPECT_EQ(shown.at(0)[rkLogicRecordingCheck::kResultColumn].toolTip,
              std::string("Problem: ") + rkThroughputRun::kChangedReason);
    EXPECT_EQ(logic.record().changedDrives(), std::vector<std::string>{drive.root()});
    EXPECT_EQ(view.text(ids::kResult), "Recording problem detected for one or more drives");
}
