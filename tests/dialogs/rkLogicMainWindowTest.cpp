/*
 * Exercises the main window's logic without any native window: a recording view holds what the
 * controls show and what was asked, and a recording opener writes down which dialogs were
 * requested. A test builds a `Window` over a set of listed drives, enters configurations through
 * the real drive configuration logic, sends commands as the buttons would, and then reads rows,
 * texts, questions and opened dialogs. The plan inside the logic is the state they share: the
 * opener keeps a pointer to it and checks that the test dialogs are handed that same plan. Answers
 * must be given before the command that asks for them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkDialogOpener.h"
#include "dialogs/rkLogicDriveConfig.h"
#include "dialogs/rkLogicMainWindow.h"
#include "drives/rkDriveLocks.h"
#include "drives/rkRetentionFigures.h"
#include "runs/rkRunRecord.h"
#include "drives/rkTestMode.h"
#include "rkListedDrives.h"
#include "rkRecordingView.h"

namespace {

namespace ids = rkIds::mainWindow;

// The view's `shown()` gives a question as its caption, a colon and its text, so these strings
// carry both parts. Tests that care for the text alone read `asked[0].text` instead.
const std::string kRemoveQuestion = "Confirmation: Do you want to remove the selected drive configuration?";
const std::string kCloseQuestion = "Confirmation: Do you want to close the application?";
const std::string kNoDrive = "Error: No fixed or network drive is available. Connect or mount a drive and try again";

// Opens each dialog the main window asks for as a line in `opened`; a drive configuration runs its
// real logic over a view of its own, which `onDriveConfig` drives like a user.
class RecordingOpener : public rkDialogOpener {
public:
    // The hook runs after `onInit`, since it picks from the drive list that `onInit` has filled.
    // Without a hook the dialog is left open and ends as cancelled, which is how a test can open
    // one and change nothing.
    bool runDriveConfig(rkDriveConfig* targetConfig, bool editMode) override
    {
        opened.push_back(editMode ? "edit" : "add");
        rkRecordingView view;
        rkLogicDriveConfig logic(view, targetConfig, plan, editMode);
        view.attach(logic);
        logic.onInit();
        if (onDriveConfig) onDriveConfig(view, logic);
        if (view.isOpen()) {
            // Nobody ended it: the dialog is cancelled, as a user answering Yes to the question would.
            view.answer(rkAnswer::yes);
            logic.onCommand(rkIds::kCancel);
        }
        // `back()` needs at least one recorded closing, which is why a dialog still open is
        // cancelled above before this line reads how it ended.
        return view.closed.back() == rkDialogResult::ok;
    }
    bool runValidation(const rkTestSettings& settings, std::shared_ptr<rkDriveLocks> locks,
                       rkValidationFigures& figures) override
    {
        opened.push_back("validation " + describe(settings) + (locks ? " locked" : ""));
        // The fill percentage is read before the next line replaces the whole of `figures`,
        // options included. Swapping the two would record the canned value rather than the one the
        // window asked for.
        askedFillPercent = figures.options.fillPercent;
        figures = validationFigures;
        return validationAccepted;
    }
    // Keeps the figures it is given, so a test can compare them with what `runValidation`
    // returned. The recording check below does the same under another word, and the first word of
    // the line tells which of the two dialogs was opened.
    void runTestResult(const rkTestSettings& settings, const rkValidationFigures& figures) override
    {
        testFigures = figures;
        opened.push_back("test " + describe(settings));
    }
    void runRecordingCheck(const rkTestSettings& settings, const rkValidationFigures& figures) override
    {
        testFigures = figures;
        opened.push_back("recording " + describe(settings));
    }
    // The slots counted, the minutes and the mode's number; the slots must be the plan's own.
    std::string describe(const rkTestSettings& settings) const
    {
        // Compares addresses, not contents: a copy of the slots with equal values would fail here.
        EXPECT_EQ(settings.drives.data(), plan->configs()) << "the test works on the plan itself";
        return std::to_string(settings.drives.size()) + " " + std::to_string(settings.minutes) + " " +
               std::to_string(static_cast<std::int32_t>(settings.mode));
    }
    void runFileCopy(const std::string& source, const std::string& destination, std::uint32_t fileSizeMB) override
    {
        opened.push_back("copy " + source + " " + destination + " " + std::to_string(fileSizeMB));
    }
    void runAbout() override { opened.push_back("about"); }

    // Not owned. `Window::open` sets it before any command is sent, and `describe` dereferences it
    // without a check, so an opener used by itself needs it set first.
    const rkTestPlan* plan = nullptr;
    std::function<void(rkRecordingView&, rkLogicDriveConfig&)> onDriveConfig;
    // False plays a user who turns the validation down; the window must then open neither the
    // throughput test nor the recording check.
    bool validationAccepted = true;
    rkValidationFigures validationFigures;
    rkValidationFigures testFigures;
    // Zero both when no fill was asked for and when the validation never ran, so a test that
    // expects 0 has to check `opened` as well.
    std::uint32_t askedFillPercent = 0;
    std::vector<std::string> opened;
};

struct Window {
    // The body of the constructor runs after all members exist, so `open()` can use the logic, the
    // view and the opener together. The other constructor takes explicit roots, for tests where
    // the paths of the drives matter.
    explicit Window(int driveCount) : drives(driveCount), logic(view, opener) { open(); }
    explicit Window(const std::vector<std::string>& roots) : drives(roots), logic(view, opener) { open(); }
    void open()
    {
        // The plan lives inside the logic, so its address stays good for as long as this struct
        // does. The view has to know the logic before `onInit` starts filling controls.
        opener.plan = &logic.plan();
        view.attach(logic);
        logic.onInit();
    }
    // "Add Drive", then the dialog filled in and "Add"; true when the entry was accepted.
    bool add(const std::string& root, const char* cameras = "1", const char* bitrate = "1024", bool ignore = false,
             const char* days = "")
    {
        // Success is judged by the list growing by exactly one row, not by the result of the
        // dialog, so a configuration that was accepted but not shown counts as a failure too.
        const std::size_t rowsBefore = view.rowTexts(ids::kConfigList).size();
        opener.onDriveConfig = [&](rkRecordingView& dialog, rkLogicDriveConfig& config) {
            const auto& items = dialog.items.at(rkIds::driveConfig::kDrive);
            // The index is the distance to the match: the second root listed gives 1. A root that
            // is not in the list gives the number of items, one past the last index, so callers
            // pass a listed root.
            dialog.select(rkIds::driveConfig::kDrive,
                          static_cast<int>(std::find(items.begin(), items.end(), root) - items.begin()));
            dialog.setText(rkIds::driveConfig::kCameraCount, cameras);
            dialog.setText(rkIds::driveConfig::kBitrate, bitrate);
            dialog.setChecked(rkIds::driveConfig::kIgnore, ignore);
            dialog.setText(rkIds::driveConfig::kRetention, days);
            config.onCommand(rkIds::kOk);
        };
        // Opens the dialog and runs the hook above before it returns. Each call also leaves an
        // "add" line in `opened`, which tests that compare that list clear first.
        logic.onCommand(ids::kAddDrive);
        // The hook captures the arguments of this call by reference. It must not outlive the call,
        // or the next dialog opened would read variables that are gone.
        opener.onDriveConfig = {};
        return view.rowTexts(ids::kConfigList).size() == rowsBefore + 1;
    }
    // Replaces the selection with this one row. Rows count from 0 here, while the first cell of a
    // row counts from 1.
    void select(int row) { view.selectedRows[ids::kConfigList] = {row}; }
    void remove(int row)
    {
        select(row);
        // The question is asked inside the command, so the answer has to be in place before the
        // command is sent.
        view.answer(rkAnswer::yes);
        logic.onCommand(ids::kRemoveDrive);
    }

    // Members are built in this order and destroyed in reverse. The logic is constructed from the
    // view and the opener, so it comes after them and goes before them.
    rkListedDrives drives;
    rkRecordingView view;
    RecordingOpener opener;
    rkLogicMainWindow logic;
};

// A row of the list; the Retention cell last, empty where no days are asked.
std::string row(int number, const std::string& drive, const char* rest, const std::string& retention = "")
{
    // `rest` holds three cells already joined: ignored, write and read. `row(1, "/a/", "No|0.138
    // MB/s|0.138 MB/s")` gives "1|/a/|No|0.138 MB/s|0.138 MB/s|", six cells with the last one
    // empty.
    return std::to_string(number) + "|" + drive + "|" + rest + "|" + retention;
}

}  // namespace

TEST(rkLogicMainWindow, OpensWithTheDefaultChoices)
{
    struct Case {
        int drives;
        int destination;
    };
    // With two drives the destination starts on the second, so source and destination differ; with
    // a single drive both fall on index 0.
    for (const Case& c : {Case{2, 1}, Case{1, 0}}) {
        Window w(c.drives);
        rkRecordingView& view = w.view;
        EXPECT_EQ(view.items[ids::kDurationList], (std::vector<std::string>{"1 Minute", "2 Minutes", "5 Minutes",
                                                                            "10 Minutes", "30 Minutes", "1 Hour"}));
        EXPECT_EQ(view.selection(ids::kDurationList), 0);
        EXPECT_EQ(view.items[ids::kModeList],
                  (std::vector<std::string>{"Data Write Test", "Data Read Test", "Data Write and Read Test",
                                            "Recording Check"}));
        EXPECT_EQ(view.selection(ids::kModeList), 0);
        EXPECT_EQ(view.items[ids::kSourceList], w.drives.roots());
        EXPECT_EQ(view.selection(ids::kSourceList), 0);
        EXPECT_EQ(view.items[ids::kDestinationList], w.drives.roots());
        EXPECT_EQ(view.selection(ids::kDestinationList), c.destination);
        EXPECT_EQ(view.text(ids::kFileSize), "128");
        EXPECT_FALSE(view.visible.at(ids::kDeleteAllTestData));
        std::vector<std::string> headings;
        std::vector<int> widths;
        std::vector<int> caps;
        for (const auto& column : view.columns[ids::kConfigList]) {
            headings.push_back(column.heading);
            widths.push_back(column.width);
            caps.push_back(column.maxWidth);
        }
        // A cap of 0 leaves the column without a limit; the Drive column is the one that has one.
        EXPECT_EQ(caps, (std::vector<int>{0, rkDriveColumnMaxWidth, 0, 0, 0, 0})) << "only a long root is shortened";
        EXPECT_EQ(headings, (std::vector<std::string>{"Sr No", "Drive", "Ignored", "Expected Write", "Expected Read",
                                                      "Retention"}));
        EXPECT_EQ(widths, (std::vector<int>{45, 70, 70, 120, 120, 150}));
        // Room for eight slots is there before any is used. The growth test below relies on it:
        // the ninth drive is the first that does not fit.
        EXPECT_EQ(w.logic.plan().configCapacity(), 8u);
        EXPECT_EQ(w.logic.plan().configCount(), 0u);
        EXPECT_TRUE(view.asked.empty());
    }
}

TEST(rkLogicMainWindow, RowsShowTheExpectedThroughputOrIgnoredWithTheFirstSelected)
{
    Window w(4);
    // The expected figures follow cameras times bitrate, divided by 8192, plus a tenth. 64 cameras
    // at 2048 give 131072 / 8192 = 16, shown as 17.600; one camera at 32 gives 0.0043, shown as
    // 0.004.
    ASSERT_TRUE(w.add(w.drives.root(0), "1", "32"));
    ASSERT_TRUE(w.add(w.drives.root(1), "64", "2048"));
    ASSERT_TRUE(w.add(w.drives.root(2), "10", "4096"));
    // The same load as the second drive, but ignored: the throughput cells must stay empty
    // although cameras and bitrate were entered.
    ASSERT_TRUE(w.add(w.drives.root(3), "64", "2048", true));
    EXPECT_EQ(w.view.rowTexts(ids::kConfigList), (std::vector<std::string>{
                                                     row(1, w.drives.root(0), "No|0.004 MB/s|0.004 MB/s"),
                                                     row(2, w.drives.root(1), "No|17.600 MB/s|17.600 MB/s"),
                                                     row(3, w.drives.root(2), "No|5.500 MB/s|5.500 MB/s"),
                                                     row(4, w.drives.root(3), "Yes||"),
                                                 }));
    // The selection is on the first row although the last one added is the fourth. Tests that act
    // on the first row can therefore skip selecting it.
    EXPECT_EQ(w.view.selectedRow(ids::kConfigList), 0);
    // Every cell shows its full text as its tooltip.
    for (const auto& cells : w.view.rows[ids::kConfigList])
        for (const auto& cell : cells) EXPECT_EQ(cell.toolTip, cell.text);
    EXPECT_TRUE(w.view.asked.empty());
}

TEST(rkLogicMainWindow, ARemovedSlotIsReusedAndEditOpensTheDriveOfTheSelectedRow)
{
    Window w(3);
    ASSERT_TRUE(w.add(w.drives.root(0)));
    ASSERT_TRUE(w.add(w.drives.root(1), "4"));
    w.remove(0);
    EXPECT_EQ(w.view.shown(), std::vector<std::string>{kRemoveQuestion});
    EXPECT_EQ(w.view.rowTexts(ids::kConfigList),
              std::vector<std::string>{row(1, w.drives.root(1), "No|0.550 MB/s|0.550 MB/s")});
    // Slots and rows are different things: one row is left, but the freed slot 0 still counts
    // because slot 1 is in use. Row 0 now stands for slot 1, and an edit that took the row number
    // for a slot number would open the wrong one.
    EXPECT_EQ(w.logic.plan().configCount(), 2u);

    std::string edited;
    // Notes the drive the dialog comes up with and presses nothing, so the opener cancels it and
    // the plan stays as it was.
    w.opener.onDriveConfig = [&](rkRecordingView& dialog, rkLogicDriveConfig&) {
        edited = dialog.items.at(rkIds::driveConfig::kDrive)
                     .at(static_cast<std::size_t>(dialog.selection(rkIds::driveConfig::kDrive)));
    };
    w.select(0);
    w.logic.onCommand(ids::kEditDrive);
    EXPECT_EQ(edited, w.drives.root(1));

    ASSERT_TRUE(w.add(w.drives.root(2)));
    // The new drive takes the freed slot 0, so it is listed above the older one in slot 1. Rows
    // follow the order of the slots, not the order in which drives were added.
    EXPECT_EQ(w.logic.plan().configs()[0].driveNameText(), w.drives.root(2));
    EXPECT_EQ(w.view.rowTexts(ids::kConfigList),
              (std::vector<std::string>{row(1, w.drives.root(2), "No|0.138 MB/s|0.138 MB/s"),
                                        row(2, w.drives.root(1), "No|0.550 MB/s|0.550 MB/s")}));
    w.remove(0);
    // Row 0 again, because the remaining drive moved up when the first was removed. With both
    // slots free the count drops to 0.
    w.remove(0);
    EXPECT_EQ(w.logic.plan().configCount(), 0u);
    EXPECT_TRUE(w.view.rowTexts(ids::kConfigList).empty());
    EXPECT_EQ(w.opener.opened, (std::vector<std::string>{"add", "add", "edit", "add"}));
}

// The buttons are never disabled: a command without what it needs says what is missing.
TEST(rkLogicMainWindow, CommandsWithoutTheirPrerequisiteExplainThemselves)
{
    struct Case {
        int command;
        const char* message;
    };
    const Case cases[] = {
        {ids::kRemoveDrive, "Validation Error: Please select drive configuration to delete"},
        {ids::kEditDrive, "Validation Error: Please select drive configuration to edit"},
        {ids::kStartThroughputTest, "Validation Error: Please add at least 1 drive configuration to start the tests"},
    };
    for (const Case& c : cases) {
        // A new window for each command, with nothing configured and so nothing to select; the
        // questions shown are then those of this command alone.
        Window w(2);
        w.logic.onCommand(c.command);
        EXPECT_EQ(w.view.shown(), std::vector<std::string>{c.message});
        EXPECT_TRUE(w.opener.opened.empty());
        EXPECT_TRUE(w.view.isOpen());
    }
}

TEST(rkLogicMainWindow, RemoveAnsweredNoKeepsTheRow)
{
    Window w(1);
    ASSERT_TRUE(w.add(w.drives.root(0)));
    w.view.answer(rkAnswer::no);
    // No row is selected by hand, as adding the drive has left the first row selected.
    w.logic.onCommand(ids::kRemoveDrive);
    EXPECT_EQ(w.view.shown(), std::vector<std::string>{kRemoveQuestion});
    EXPECT_EQ(w.view.rowTexts(ids::kConfigList).size(), 1u);
    EXPECT_EQ(w.logic.plan().configCount(), 1u);
}

TEST(rkLogicMainWindow, ThroughputTestTakesTheChosenDurationAndModeAndFollowsOnlyAnAcceptedValidation)
{
    // The numbers are taken from the enumeration instead of being written out, so the expected
    // lines stay right whatever values the modes have.
    const std::string write = std::to_string(static_cast<std::int32_t>(rkTestMode::write));
    const std::string read = std::to_string(static_cast<std::int32_t>(rkTestMode::read));
    const std::string both = std::to_string(static_cast<std::int32_t>(rkTestMode::writeAndRead));
    struct Case {
        // Both are positions in the window's lists, not minutes or mode values: duration 5 is "1
        // Hour", expected as 60 below, and mode 1 is "Data Read Test".
        int duration;
        int mode;
        bool accepted;
        std::vector<std::string> opened;
    };
    // An expected line reads: slots, minutes, mode. `{3, 0, false}` picks "10 Minutes" and the
    // write test, so "validation 1 10", the write number and "locked" are recorded; as the
    // validation is refused, no second line follows. "locked" says that the validation was handed
    // drive locks.
    const Case cases[] = {
        {0, 0, true, {"validation 1 1 " + write + " locked", "test 1 1 " + write}},
        {5, 1, true, {"validation 1 60 " + read + " locked", "test 1 60 " + read}},
        {3, 0, false, {"validation 1 10 " + write + " locked"}},
        {1, 2, true, {"validation 1 2 " + both + " locked", "test 1 2 " + both}},
        // The recording check is validated as the write test is, as on the command line.
        {2, 3, true, {"validation 1 5 " + write + " locked", "recording 1 5 " + write}},
        {4, 3, false, {"validation 1 30 " + write + " locked"}},
        // Nothing selected reads as the first item, as a native list does.
        {-1, -1, true, {"validation 1 1 " + write + " locked", "test 1 1 " + write}},
    };
    for (const Case& c : cases) {
        Window w(1);
        ASSERT_TRUE(w.add(w.drives.root(0)));
        // Adding the drive has left an "add" line, which would otherwise come first in each
        // comparison.
        w.opener.opened.clear();
        w.opener.validationAccepted = c.accepted;
        w.view.select(ids::kDurationList, c.duration);
        w.view.select(ids::kModeList, c.mode);
        w.logic.onCommand(ids::kStartThroughputTest);
        EXPECT_EQ(w.opener.opened, c.opened);
        EXPECT_TRUE(w.view.asked.empty());
    }
}

// The report of the test tells what the validation before it found on each drive.
TEST(rkLogicMainWindow, TheValidationFiguresReachTheTest)
{
    // The throughput test, then the recording check.
    for (const int mode : {0, 3}) {
        Window w(1);
        ASSERT_TRUE(w.add(w.drives.root(0)));
        w.view.select(ids::kModeList, mode);
        // The opener copies these into the window's figures during the validation, and the window
        // must pass them on to the dialog it opens next. They are copied and not computed, so
        // exact comparison of the doubles is right.
        w.opener.validationFigures.space = {{w.drives.root(0), 81376.25, 2180.0}};
        w.logic.onCommand(ids::kStartThroughputTest);
        ASSERT_EQ(w.opener.testFigures.space.size(), 1u);
        EXPECT_EQ(w.opener.testFigures.space[0].drive, w.drives.root(0));
        EXPECT_EQ(w.opener.testFigures.space[0].availableMB, 81376.25);
        EXPECT_EQ(w.opener.testFigures.space[0].requiredMB, 2180.0);
    }
}

TEST(rkLogicMainWindow, ARefusedFileSizeStopsOnlyTheFileCopyTest)
{
    struct Case {
        const char* size;
        const char* warning;
    };
    // 0 and 65001 lie just outside the range and get the prompt that names it; an empty text is no
    // number at all and gets the other prompt.
    const Case cases[] = {
        {"0", "Enter an integer between 1 and 65000."},
        {"65001", "Enter an integer between 1 and 65000."},
        {"", "Enter a positive integer."},
    };
    for (const Case& c : cases) {
        Window w(2);
        ASSERT_TRUE(w.add(w.drives.root(0)));
        w.opener.opened.clear();
        w.view.setText(ids::kFileSize, c.size);
        w.logic.onCommand(ids::kStartFileCopyTest);
        EXPECT_TRUE(w.opener.opened.empty());
        ASSERT_EQ(w.view.asked.size(), 1u);
        EXPECT_EQ(w.view.asked[0].text, c.warning);
        EXPECT_EQ(w.view.focused, ids::kFileSize);

        w.view.asked.clear();
        // The throughput test reads the same field and gives the same warning, yet goes on: the
        // two lines in `opened` are the validation and the test. The refused text also stays in
        // the field, since no list refresh takes place.
        w.logic.onCommand(ids::kStartThroughputTest);
        ASSERT_EQ(w.view.asked.size(), 1u);
        EXPECT_EQ(w.view.asked[0].text, c.warning);
        EXPECT_EQ(w.opener.opened.size(), 2u);
        EXPECT_EQ(w.view.text(ids::kFileSize), c.size);
    }
}

// A list refresh reads the file size and writes the stored value back, so a refused text gives way
// to the number the next test would use.
TEST(rkLogicMainWindow, AListRefreshWritesTheStoredFileSizeBack)
{
    struct Case {
        const char* typed;
        bool warned;
        const char* shown;
    };
    // The stored size is 64 before each of these is typed. Text that cannot be read as a size,
    // empty or with too many digits, leaves 64 in place. "070000" can be read, so it is stored as
    // 70000 although it is out of range and warned about. "0032" is accepted and loses its zeros.
    const Case cases[] = {
        {"", true, "64"},
        {"99999999999", true, "64"},
        {"070000", true, "70000"},
        {"0032", false, "32"},
    };
    for (const Case& c : cases) {
        Window w(2);
        w.view.setText(ids::kFileSize, "64");
        // Adding a drive refreshes the list, and that is what stores the 64. The second add below
        // does the same with the typed text.
        ASSERT_TRUE(w.add(w.drives.root(0)));
        w.view.setText(ids::kFileSize, c.typed);
        ASSERT_TRUE(w.add(w.drives.root(1)));
        EXPECT_EQ(w.view.asked.size(), c.warned ? 1u : 0u);
        EXPECT_EQ(w.view.text(ids::kFileSize), c.shown);
    }
}

TEST(rkLogicMainWindow, FileCopyTestOpensOnlyWithADrive)
{
    {
        Window w(2);
        w.view.setText(ids::kFileSize, "1");
        w.logic.onCommand(ids::kStartFileCopyTest);
        // Source and destination are the defaults, the first and the second drive, and 1 is the
        // smallest size accepted.
        EXPECT_EQ(w.opener.opened,
                  std::vector<std::string>{"copy " + w.drives.root(0) + " " + w.drives.root(1) + " 1"});
        EXPECT_TRUE(w.view.asked.empty());
    }
    {
        // With no drives listed there is nothing to copy between, so the command ends in an error
        // box and no dialog.
        Window w(0);
        w.logic.onCommand(ids::kStartFileCopyTest);
        EXPECT_EQ(w.view.shown(), std::vector<std::string>{kNoDrive});
        EXPECT_TRUE(w.opener.opened.empty());
    }
}

TEST(rkLogicMainWindow, CloseAsksFirst)
{
    Window w(1);
    w.view.answer(rkAnswer::no);
    w.logic.onCommand(rkIds::kCancel);
    EXPECT_TRUE(w.view.isOpen());
    w.view.answer(rkAnswer::yes);
    w.logic.onCommand(rkIds::kCancel);
    // A single closing is recorded for two questions: the one answered No left the window open and
    // added none.
    EXPECT_EQ(w.view.closed, std::vector<rkDialogResult>{rkDialogResult::cancel});
    EXPECT_EQ(w.view.shown(), (std::vector<std::string>{kCloseQuestion, kCloseQuestion}));
}

// The window menu passes its own low four bits along with a command.
TEST(rkLogicMainWindow, TheAboutEntryOfTheWindowMenuOpensTheAboutBox)
{
    Window w(1);
    struct Case {
        int command;
        bool handled;
    };
    // 0x0013 with its low four bits cleared is 0x0010, so both open the box. 0x0020 and 0xF060 are
    // other commands even then, and the false returned says they were not handled here.
    for (const Case& c : {Case{0x0010, true}, Case{0x0013, true}, Case{0x0020, false}, Case{0xF060, false}})
        EXPECT_EQ(w.logic.onSystemCommand(c.command), c.handled) << c.command;
    EXPECT_EQ(w.opener.opened, (std::vector<std::string>{"about", "about"}));
}

TEST(rkLogicMainWindow, ThePlanGrowsWhenItsSlotsAreFull)
{
    Window w(9);
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(w.add(w.drives.root(static_cast<std::size_t>(i))));
    // The ninth drive takes the capacity from 8 to 16. The earlier entries must survive the
    // growth: `add` has checked that every drive brought one more row, and the last is numbered 9.
    EXPECT_EQ(w.logic.plan().configCapacity(), 16u);
    EXPECT_EQ(w.logic.plan().configCount(), 9u);
    EXPECT_EQ(w.view.rowTexts(ids::kConfigList).back(), row(9, w.drives.root(8), "No|0.138 MB/s|0.138 MB/s"));
}

// The copy test is never offered a drive inside a configured drive's test folder, nor one holding
// a configured drive in its own; the lists follow the plan and keep the user's choice.
TEST(rkLogicMainWindow, TheCopyListsLeaveOutDrivesNestedWithAConfiguredOne)
{
    rkTestFolder outer, other;
    const std::string inner = outer.root() + "KorvelRecordingTest/sub/";
    // The nested folder must exist before the window is built over it. It lies below the test
    // folder of `outer`, which makes the two drives overlap.
    std::filesystem::create_directories(inner);
    Window w(std::vector<std::string>{outer.root(), inner, other.root()});
    const std::vector<std::string> all{outer.root(), inner, other.root()};
    EXPECT_EQ(w.view.items[ids::kSourceList], all) << "nothing configured yet";
    w.view.select(ids::kSourceList, 2);
    w.view.select(ids::kDestinationList, 0);

    ASSERT_TRUE(w.add(outer.root()));
    const std::vector<std::string> withoutInner{outer.root(), other.root()};
    EXPECT_EQ(w.view.items[ids::kSourceList], withoutInner);
    EXPECT_EQ(w.view.items[ids::kDestinationList], withoutInner);
    // The selection follows the drive and not its position: `other` was at index 2 and moves to 1
    // when `inner` leaves the list. Keeping the index would point past the end.
    EXPECT_EQ(w.view.selection(ids::kSourceList), 1) << "the chosen drive stays chosen";
    EXPECT_EQ(w.view.selection(ids::kDestinationList), 0);

    w.remove(0);
    EXPECT_EQ(w.view.items[ids::kSourceList], all) << "a removed drive no longer hides any";
    EXPECT_EQ(w.view.selection(ids::kSourceList), 2);

    // Now the inner drive is configured, so the outer one, until here the destination, leaves the
    // lists. The choice falls to the second item, as it does when the window opens.
    ASSERT_TRUE(w.add(inner));
    const std::vector<std::string> withoutOuter{inner, other.root()};
    EXPECT_EQ(w.view.items[ids::kDestinationList], withoutOuter) << "nor the drive that holds a configured one";
    EXPECT_EQ(w.view.selection(ids::kDestinationList), 1) << "the chosen drive gone, the second is taken";
    w.logic.onCommand(ids::kStartFileCopyTest);
    // The source was still `other` and the destination has just fallen to it, so the copy is
    // opened with the same drive on both sides.
    EXPECT_EQ(w.opener.opened.back(), "copy " + other.root() + " " + other.root() + " 128");
}

// A drive that asks for days kept shows its retention verdict in the list, with the command line's
// whole line as the tooltip; one that asks for none, or is ignored, shows nothing there.
TEST(rkLogicMainWindow, EachDriveShowsItsRetentionVerdictAsTheCommandLineDoes)
{
    Window w(3);
    ASSERT_TRUE(w.add(w.drives.root(0), "1", "32", false, "1"));
    ASSERT_TRUE(w.add(w.drives.root(1), "9999", "102400", false, "3650"));
    ASSERT_TRUE(w.add(w.drives.root(2), "1", "32", true, "5"));
    const auto& rows = w.view.rows.at(ids::kConfigList);
    ASSERT_EQ(rows.size(), 3u);
    // The size of the first drive also serves for the second below, so the listed drives must
    // report the same total size.
    const std::uint64_t size = rkRunRecord::volumeFactsOf(w.drives.root(0)).totalBytes;
    ASSERT_GT(size, 0u);
    // The arguments are cameras, bitrate, days and volume size, as entered above. The expected
    // texts come from the same calculation the list uses, so this checks what is shown where,
    // while the two asserts make sure that one case holds and the other falls short.
    const rkRetentionFigures held = rkRetentionFigures::of(1, 32, 1, size);
    const rkRetentionFigures shortOf = rkRetentionFigures::of(9999, 102400, 3650, size);
    ASSERT_TRUE(held.ok);
    ASSERT_FALSE(shortOf.ok);
    EXPECT_EQ(rows[0][5].text, "Retention OK");
    EXPECT_EQ(rows[0][5].toolTip, "Retention on " + w.drives.root(0) + ": Retention OK (" + held.figures() + ")");
    EXPECT_EQ(rows[1][5].text, shortOf.verdict());
    // `rfind` from position 0 matches at the very start or not at all, so this asks for a prefix;
    // the figure after it depends on the size of the volume.
    EXPECT_EQ(rows[1][5].text.rfind("Retention short: holds ", 0), 0u) << rows[1][5].text;
    EXPECT_EQ(rows[1][5].toolTip,
              "Retention on " + w.drives.root(1) + ": " + shortOf.verdict() + " (" + shortOf.figures() + ")");
    EXPECT_EQ(rows[2][5].text, "") << "an ignored drive is not tested";
}

// The fill is asked for in the main window: empty tests the drives as they are, a percentage in
// the command line's range goes to the validation, and one outside it is refused with the field's
// prompt before anything starts.
TEST(rkLogicMainWindow, TheFillChoiceGoesToTheValidationOrIsRefused)
{
    struct Case {
        const char* fill;
        const char* prompt;
        std::uint32_t asked;
    };
    // 99 is the last value accepted and 100 the first refused. The prompt is null where the test
    // must start, and the last number is the fill the validation should then receive.
    const Case cases[] = {
        {"", nullptr, 0},
        {"60", nullptr, 60},
        {"99", nullptr, 99},
        {"100", "Enter an integer between 0 and 99.", 0},
        {"x", "Enter a positive integer.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        Window w(1);
        EXPECT_EQ(w.view.text(ids::kFillPercent), "") << "empty by default";
        EXPECT_EQ(w.view.text(ids::kFillRange), "% full (0 to 99, optional)");
        ASSERT_TRUE(w.add(w.drives.root(0)));
        w.opener.opened.clear();
        w.view.setText(ids::kFillPercent, c.fill);
        w.logic.onCommand(ids::kStartThroughputTest);
        if (c.prompt) {
            EXPECT_TRUE(w.opener.opened.empty());
            EXPECT_EQ(w.view.shown(),
                      std::vector<std::string>{std::string("Korvel Storage Throughput Test: ") + c.prompt});
            EXPECT_EQ(w.view.focused, ids::kFillPercent);
            continue;
        }
        // Two lines mean that the validation and the test both ran. Without this the empty case
        // would pass on the opener's initial 0 alone.
        ASSERT_EQ(w.opener.opened.size(), 2u);
        EXPECT_EQ(w.opener.askedFillPercent, c.asked);
    }
}
