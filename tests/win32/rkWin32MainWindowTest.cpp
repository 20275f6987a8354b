/*
 * Drives a real main window with window messages and checks what its lists, its plan and the
 * message boxes hold afterwards. A test builds the MainWindow fixture, queues what is to be done
 * in the dialogs that will open, and only then clicks the button that opens them. The queued steps
 * work on a dialog while that click is still being handled, so the tests expect the script to be
 * finished as soon as the click returns. Answers to questions have to be queued before the click
 * in the same way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkDataExchange.h"
#include "dialogs/rkListedDrives.h"
#include "dialogs/rkLogicMainWindow.h"
#include "drives/rkStorageSpace.h"
#include "drives/rkTestDuration.h"
#include "common/rkUtilsFormat.h"
#include "platform/rkPlatformWin32_win32.h"
#include "runs/rkFileCopyWorker.h"
#include "rkWin32TestSupport.h"
#include "win32/rkWin32MainWindow.h"

namespace {

namespace ids = rkIds::mainWindow;
namespace config = rkIds::driveConfig;

// What a drive's row says, as the plan computes it.
std::vector<std::string> expectedRow(int srNo, const std::string& root, std::uint32_t cameras, std::uint32_t kbps)
{
    // The settings go through a rkDriveConfig of their own, so the expected rate follows the
    // program's formula and no figure has to be kept up to date here.
    rkDriveConfig drive;
    drive.applySettings(root, cameras, kbps, false);
    // Three decimals, and the same text in both rate columns: a drive that has only been
    // configured shows one figure twice.
    const std::string rate = rkFormat("%.3f MB/s", rkStorageSpace::expectedThroughputMBps(drive));
    return {std::to_string(srNo), root, "No", rate, rate};
}

// Reads five cells a row, as many as expectedRow returns, so whole lists can be compared at once
// and a missing or surplus row fails the comparison too.
std::vector<std::vector<std::string>> rowsOf(HWND list)
{
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < rkWin32RowCount(list); ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < 5; ++column) cells.push_back(rkWin32CellText(list, row, column));
        rows.push_back(cells);
    }
    return rows;
}

void setItemText(HWND dialog, int id, const std::string& text)
{
    // The converted string is a temporary that lives until the end of the statement, which is long
    // enough because SetDlgItemTextW returns only after the control has its text.
    SetDlgItemTextW(dialog, id, rkPlatformWin32::wide(text).c_str());
}

// Fills the drive configuration as a user does and presses its OK button ("Add" or "Save").
rkWin32Script::Action fillDrive(int driveIndex, const std::string& cameras, const std::string& kbps)
{
    // Captured by value because the action runs after fillDrive has returned; references to its
    // parameters would dangle by then.
    return [=](HWND dialog) {
        // CB_SETCURSEL sends the dialog no CBN_SELCHANGE, so the dialog is not told of the choice
        // at this point.
        SendDlgItemMessageW(dialog, config::kDrive, CB_SETCURSEL, static_cast<WPARAM>(driveIndex), 0);
        setItemText(dialog, config::kCameraCount, cameras);
        setItemText(dialog, config::kBitrate, kbps);
        rkWin32Click(dialog, rkIds::kOk);
    };
}

// The order of the members matters: drives and answers are in place before the window is
// constructed, and the window is destroyed before either of them.
struct MainWindow {
    explicit MainWindow(int driveCount) : drives(driveCount) { handle = window.create(nullptr, true); }

    HWND list() const { return GetDlgItem(handle, ids::kConfigList); }
    // Adds a drive the long way, through the dialog. The script is queued before the click, and
    // its check directly after the click shows that the dialog came up and was dealt with.
    void add(int driveIndex, const std::string& cameras, const std::string& kbps)
    {
        rkWin32Script script;
        script.then("Drive Configuration", fillDrive(driveIndex, cameras, kbps));
        rkWin32Click(handle, ids::kAddDrive);
        EXPECT_TRUE(script.finished());
    }

    rkListedDrives drives;
    rkWin32Answers answers;
    rkWin32MainWindow window;
    HWND handle = nullptr;
};

}  // namespace

TEST(rkWin32MainWindow, OffersTheDrivesDurationsAndModes)
{
    MainWindow w(2);
    ASSERT_NE(w.handle, nullptr);
    // The number of durations comes from the program's own list and may grow, while the four modes
    // are fixed here. With two drives the source starts on the first and the destination on the
    // second, so the two differ.
    const struct {
        int id;
        int count;
        int selected;
    } lists[] = {{ids::kDurationList, static_cast<int>(rkTestDuration::all().size()), 0},
                 {ids::kModeList, 4, 0},
                 {ids::kSourceList, 2, 0},
                 {ids::kDestinationList, 2, 1}};
    for (const auto& l : lists) {
        EXPECT_EQ(SendDlgItemMessageW(w.handle, l.id, CB_GETCOUNT, 0, 0), l.count) << l.id;
        EXPECT_EQ(SendDlgItemMessageW(w.handle, l.id, CB_GETCURSEL, 0, 0), l.selected) << l.id;
    }
    // IsWindowVisible is also FALSE for a child of a hidden parent, so this says something about
    // the button only while the main window itself is shown.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(w.handle, ids::kDeleteAllTestData)));
    EXPECT_EQ(rkWin32ItemText(w.handle, ids::kFileSize), std::to_string(rkFileCopyWorker::kDefaultFileSizeMB));
    EXPECT_EQ(rkWin32RowCount(w.list()), 0);
}

TEST(rkWin32MainWindow, AddsAndEditsDrivesThroughTheDriveConfiguration)
{
    MainWindow w(2);
    // The second drive is added first, so the rows prove to follow the order of adding: row 1
    // holds root(1) and row 2 holds root(0).
    w.add(1, "4", "2048");
    w.add(0, "2", "512");
    EXPECT_EQ(rowsOf(w.list()), (std::vector<std::vector<std::string>>{expectedRow(1, w.drives.root(1), 4, 2048),
                                                                       expectedRow(2, w.drives.root(0), 2, 512)}));
    EXPECT_EQ(w.window.plan().configCount(), 2u);

    // Editing the selected row: the dialog comes up with that drive's values and says "Save".
    std::string button;
    std::string cameras;
    rkWin32Script script;
    script.then("Drive Configuration", [&](HWND dialog) {
        button = rkWin32ItemText(dialog, rkIds::kOk);
        cameras = rkWin32ItemText(dialog, config::kCameraCount);
        fillDrive(1, "16", "2048")(dialog);
    });
    // The test selects no row itself. The camera count read in the dialog tells which one is
    // edited: 4 belongs to the first row, 2 would be the second.
    rkWin32Click(w.handle, ids::kEditDrive);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(button, "Save");
    EXPECT_EQ(cameras, "4");
    // Saving replaces the row in place: it keeps number 1 and its root, and only the cameras, and
    // with them the rate, change from 4 to 16.
    EXPECT_EQ(rowsOf(w.list()).front(), expectedRow(1, w.drives.root(1), 16, 2048));
    EXPECT_TRUE(w.answers.asked.empty());
}

TEST(rkWin32MainWindow, ANumberOutOfRangeKeepsTheDriveConfigurationOpen)
{
    MainWindow w(1);
    std::uint32_t cameras = 0;
    const std::string prompt =
        rkDataExchange::check("0", cameras, rkDriveConfig::kMinCameras, rkDriveConfig::kMaxCameras);
    // An empty prompt would mean that 0 cameras is accepted, and there would be no refusal to
    // test.
    ASSERT_FALSE(prompt.empty());

    bool stillOpen = false;
    rkWin32Script script;
    // Both steps name the same caption. The first presses OK with 0 cameras, and the second can
    // find the dialog only if that OK did not close it.
    script.then("Drive Configuration", fillDrive(0, "0", "1024"));
    // Still there after the refusal; its cancel asks, and Yes closes it.
    script.then("Drive Configuration", [&](HWND dialog) {
        stillOpen = true;
        // Queued before the click, because the question is asked while the click is being handled.
        w.answers.answer(IDYES);
        rkWin32Click(dialog, rkIds::kCancel);
    });
    rkWin32Click(w.handle, ids::kAddDrive);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(w.answers.shown(),
              (std::vector<std::string>{std::string(rkDataExchange::kPromptCaption) + ": " + prompt,
                                        "Confirmation: Do you want to cancel adding new drive configuration?"}));
    // The type of a message box packs buttons and icon into one number; the mask leaves the icon
    // part alone.
    EXPECT_EQ(w.answers.asked.front().type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(rkWin32RowCount(w.list()), 0);
    EXPECT_EQ(w.window.plan().configCount(), 0u);
}

TEST(rkWin32MainWindow, RemovesTheSelectedDriveOnlyWhenConfirmed)
{
    const struct {
        int answer;
        int rowsLeft;
    } cases[] = {{IDNO, 1}, {IDYES, 0}};
    for (const auto& c : cases) {
        // A fresh window for each answer, so the second case does not start from what the first
        // one left.
        MainWindow w(1);
        w.add(0, "1", "1024");
        ASSERT_EQ(rkWin32RowCount(w.list()), 1);
        w.answers.answer(c.answer);
        rkWin32Click(w.handle, ids::kRemoveDrive);
        EXPECT_EQ(w.answers.shown(),
                  std::vector<std::string>{"Confirmation: Do you want to remove the selected drive configuration?"});
        EXPECT_EQ(rkWin32RowCount(w.list()), c.rowsLeft);
        // List and plan are checked separately, since a row could disappear while its drive stayed
        // in the plan.
        EXPECT_EQ(w.window.plan().configCount(), static_cast<std::uint32_t>(c.rowsLeft));
    }
}

TEST(rkWin32MainWindow, CloseBoxAndCloseButtonAskBeforeTheWindowCloses)
{
    const struct {
        bool closeBox;
        int answer;
        bool closed;
    } cases[] = {{false, IDNO, false}, {false, IDYES, true}, {true, IDNO, false}, {true, IDYES, true}};
    for (const auto& c : cases) {
        MainWindow w(1);
        w.answers.answer(c.answer);
        // WM_CLOSE is what a click on the close box leads to. It is sent and not posted, so
        // question and answer are over when the call returns.
        if (c.closeBox)
            SendMessageW(w.handle, WM_CLOSE, 0, 0);
        else
            rkWin32Click(w.handle, rkIds::kCancel);
        EXPECT_EQ(w.answers.shown(), std::vector<std::string>{"Confirmation: Do you want to close the application?"});
        EXPECT_EQ(w.window.result().has_value(), c.closed);
        // IsWindowVisible gives FALSE for a hidden window and for a destroyed one, so the check
        // holds whichever way the window goes.
        EXPECT_EQ(IsWindowVisible(w.handle) == FALSE, c.closed);
    }
}
