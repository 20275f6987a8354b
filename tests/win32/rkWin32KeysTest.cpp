#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkListedDrives.h"
#include "dialogs/rkLogicTestResult.h"
#include "drives/rkTestMode.h"
#include "rkWin32TestSupport.h"
#include "support/rkTestFolder.h"
#include "win32/rkWin32MainWindow.h"
#include "win32/rkWin32TestResultView.h"

namespace {

namespace ids = rkIds::mainWindow;

// A test dialog over a plan whose one drive is ignored: it runs without touching a disk.
struct TestDialog {
    TestDialog() : plan{rkPlanSlot(drive.root(), 1, 32, true)}
    {
        view.setLogic(std::make_unique<rkLogicTestResult>(view, plan.data(), 1u, 1u, rkTestModeWrite));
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
