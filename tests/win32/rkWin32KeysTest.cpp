#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkListedDrives.h"
#include "dialogs/rkLogicTestResult.h"
#include "drives/rkTestMode.h"
#include "rkWin32TestSupport.h"
#include "support/rkTestFolder.h"
#include "win32/rkWin32Dialogs.h"
#include "win32/rkWin32MainWindow.h"
#include "win32/rkWin32TestResultView.h"

namespace {

namespace ids = rkIds::mainWindow;

// A test dialog over a plan whose one drive is ignored: it runs without touching a disk.
struct TestDialog {
    TestDialog() : plan{rkPlanSlot(drive.root(), 1, 32, true)}
    {
        view.setLogic(std::make_unique<rkLogicTestResult>(view, rkTestSettings{plan, 1, rkTestMode::write}));
        handle = view.create(nullptr, true);
    }
    rkTestFolder drive;
    std::vector<rkDriveConfig> plan;
    rkWin32TestResultView view;
    HWND handle = nullptr;
};

std::vector<int> defaultButtons(HWND dialog)
{
    std::vector<int> ids;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if ((SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) && IsWindowVisible(child))
            ids.push_back(GetDlgCtrlID(child));
    return ids;
}

}  // namespace

// From the keyboard (a context-menu request without a pointer position), the menu opens at the
// control that has the focus, inside the dialog, not at a corner of the screen.
TEST(rkWin32Keys, AKeyboardMenuOpensAtTheFocusedControlInsideTheDialog)
{
    for (const int focus : {rkIds::testResult::kRateList, rkIds::kCancel}) {
        TestDialog test;
        ASSERT_NE(test.handle, nullptr);
        const HWND control = GetDlgItem(test.handle, focus);
        SetFocus(control);
        ASSERT_EQ(GetFocus(), control);
        const POINT at = test.view.menuPoint(static_cast<LPARAM>(-1));
        RECT controlRect;
        GetWindowRect(control, &controlRect);
        EXPECT_TRUE(PtInRect(&controlRect, at)) << focus << ": at " << at.x << "," << at.y;
        RECT dialogRect;
        GetWindowRect(test.handle, &dialogRect);
        EXPECT_TRUE(PtInRect(&dialogRect, at)) << focus;
        const POINT pointer{5, 7};
        const POINT fromPointer = test.view.menuPoint(MAKELPARAM(pointer.x, pointer.y));
        EXPECT_EQ(fromPointer.x, pointer.x) << "a click opens the menu where it was";
        EXPECT_EQ(fromPointer.y, pointer.y);
    }
}

// The main window opens with the focus on its first control, as the Qt program does.
TEST(rkWin32Keys, TheMainWindowOpensWithTheFocusOnAddDrive)
{
    rkListedDrives drives(1);
    rkWin32MainWindow window;
    const HWND main = window.create(nullptr, true);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(GetFocus(), GetDlgItem(main, ids::kAddDrive));
}

// After a child dialog has closed, one button shows the default frame: the one with the focus.
TEST(rkWin32Keys, AfterAChildDialogOnlyTheFocusedButtonIsTheDefault)
{
    rkListedDrives drives(1);
    rkWin32Answers answers;
    rkWin32MainWindow window;
    const HWND main = window.create(nullptr, true);
    ASSERT_NE(main, nullptr);
    SendMessageW(main, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(main, ids::kEditDrive)), TRUE);
    EXPECT_EQ(defaultButtons(main), std::vector<int>{ids::kEditDrive});
    rkWin32Script script;
    script.then("Drive Configuration", [&](HWND dialog) {
        answers.answer(IDYES);
        rkWin32Click(dialog, rkIds::kCancel);
    });
    SendMessageW(main, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(main, ids::kAddDrive)), TRUE);
    rkWin32Click(main, ids::kAddDrive);
    ASSERT_TRUE(script.finished());
    rkWin32PumpUntil([] { return true; });
    EXPECT_EQ(GetFocus(), GetDlgItem(main, ids::kAddDrive));
    EXPECT_EQ(defaultButtons(main), std::vector<int>{ids::kAddDrive});
}

namespace {

const std::string kStopQuestion =
    "Confirmation: The test is not completed yet. This will end the test.\nDo you want to continue?";
const std::string kAbortValidation =
    "Confirmation: This will stop the validation and will stop the test.\nDo you want to continue?";
const std::string kAbortCopy = "Confirmation: This will stop the test.\nDo you want to continue?";
// A root that exists nowhere: validation and the copy fail on it and stay open.
const std::string kMissingRoot = "Z:\\nonexistent\\korvel-keys-test\\";

// Presses Enter on a control of a running modal dialog, as the keyboard does.
void pressEnter(HWND dialog, int id)
{
    const HWND control = GetDlgItem(dialog, id);
    SetFocus(control);
    PostMessageW(control, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(control, WM_KEYUP, VK_RETURN, 0xC0000001);
}

// Enter on `focus` of the dialog `caption` asks `question` (answered No, so the dialog stays and
// goes on); then the dialog is ended with its button and Yes.
void expectEnterAsks(const char* caption, int focus, const std::string& question, const std::function<void()>& run,
                     int closingClicks = 1)
{
    rkWin32Answers answers;
    rkWin32Script script;
    bool stillOpen = false;
    script.then(caption, [&](HWND dialog) { pressEnter(dialog, focus); });
    script.then(
        caption,
        [&](HWND dialog) {
            stillOpen = IsWindowVisible(dialog) != FALSE;
            answers.answer(IDYES);
            for (int i = 0; i < closingClicks; ++i) rkWin32Click(dialog, rkIds::kCancel);
        },
        [&](HWND) { return !answers.asked.empty(); });
    run();
    EXPECT_TRUE(script.finished()) << caption;
    ASSERT_FALSE(answers.shown().empty()) << caption;
    EXPECT_EQ(answers.shown().front(), question) << caption;
    EXPECT_TRUE(stillOpen) << caption << ": No leaves the dialog open";
}

}  // namespace

// Enter goes where the Qt program sends it: to the focused push button, else to the dialog's one
// button, so that it asks before it stops anything and never ends a running test as OK.
TEST(rkWin32Keys, EnterInTheTestDialogAsksBeforeItStops)
{
    for (const int focus : {int(rkIds::kCancel), int(rkIds::testResult::kRateList)}) {
        rkTestFolder drive;
        std::vector<rkDriveConfig> plan{rkPlanSlot(drive.root(), 1, 32, true)};
        // Yes stops the test and the button, now "Close", closes the dialog.
        expectEnterAsks(
            "Test Result", focus, kStopQuestion,
            [&] {
                rkWin32RunTestResult(nullptr, rkTestSettings{plan, 1, rkTestMode::write}, {});
            },
            2);
    }
}

TEST(rkWin32Keys, EnterInTheValidationAsksToAbort)
{
    std::vector<rkDriveConfig> plan{rkPlanSlot(kMissingRoot, 1, 32)};
    expectEnterAsks("Validating Drives For Test", rkIds::kCancel, kAbortValidation, [&] {
        EXPECT_FALSE(rkWin32RunValidation(nullptr, rkTestSettings{plan, 1, rkTestMode::write}, nullptr, nullptr));
    });
}

TEST(rkWin32Keys, EnterInTheFileCopyAsksToAbort)
{
    expectEnterAsks("Test Result", rkIds::kCancel, kAbortCopy,
                    [&] { rkWin32RunFileCopy(nullptr, kMissingRoot, kMissingRoot, 1); });
}
