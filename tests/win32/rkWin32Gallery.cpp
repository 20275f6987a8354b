// Shows one dialog of the desktop program with its real logic, for scripts/win32-screenshots.sh
// to photograph: korvel_win32_gallery about|main|driveConfig|validation|testResult|fileCopy.
// Runs until its process is ended.
#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <memory>
#include <string>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkListedDrives.h"
#include "dialogs/rkLogicAbout.h"
#include "dialogs/rkLogicDriveConfig.h"
#include "dialogs/rkLogicFileCopy.h"
#include "dialogs/rkLogicRecordingCheck.h"
#include "dialogs/rkLogicTestResult.h"
#include "dialogs/rkLogicValidation.h"
#include "drives/rkTestMode.h"
#include "rkWin32TestSupport.h"
#include "win32/rkWin32DialogView.h"
#include "win32/rkWin32Dialogs.h"
#include "win32/rkWin32MainWindow.h"
#include "win32/rkWin32Poster.h"
#include "win32/rkWin32TestResultView.h"

namespace {

// The condition is never true, so it never ends the pump; messages go on being handled, which lets
// the window paint itself while it is photographed.
void runForever()
{
    rkWin32PumpUntil([] { return false; }, std::chrono::hours(1));
}

// Fills the main window through its real Add Drive button and configuration dialog, so the list
// shows what the program itself would put there. The window is created hidden and shown once both
// drives are in.
void showMainWindow()
{
    rkWin32Answers answers;
    rkWin32MainWindow window;
    const HWND main = window.create(nullptr, false);
    for (int drive = 0; drive < 2; ++drive) {
        // Each pass needs its own script, made before the click: BM_CLICK is sent, not posted, so
        // the dialog is filled in and accepted before that call returns. The first pass enters 4
        // cameras at 2048 for list index 0, the second 16 at 4096 for index 1.
        rkWin32Script script;
        script.then("Drive Configuration", [drive](HWND dialog) {
            SendDlgItemMessageW(dialog, rkIds::driveConfig::kDrive, CB_SETCURSEL, static_cast<WPARAM>(drive), 0);
            SetDlgItemTextW(dialog, rkIds::driveConfig::kCameraCount, drive ? L"16" : L"4");
            SetDlgItemTextW(dialog, rkIds::driveConfig::kBitrate, drive ? L"4096" : L"2048");
            SendMessageW(GetDlgItem(dialog, rkIds::kOk), BM_CLICK, 0, 0);
        });
        SendMessageW(GetDlgItem(main, rkIds::mainWindow::kAddDrive), BM_CLICK, 0, 0);
    }
    // Shown only now: on a virtual screen without a window manager, nothing repaints the window
    // where the drive configuration stood.
    ShowWindow(main, SW_SHOW);
    runForever();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string which = argc > 1 ? argv[1] : "main";
    // Two drives are needed because the main window adds list entries 0 and 1, and the file copy
    // goes from root 0 to root 1.
    rkListedDrives drives(2);
    rkDriveConfig plan[1];
    plan[0].applySettings(drives.root(0), 1, 1024, false);

    if (which == "main") {
        showMainWindow();
        return 0;
    }
    // Declared after the drives and the plan and therefore destroyed before them, since the logic
    // given to the view is built from the plan's address or the drives' roots.
    std::unique_ptr<rkWin32DialogView> view;
    if (which == "about") {
        view = std::make_unique<rkWin32DialogView>(rkDialogTables::about());
        view->setLogic(std::make_unique<rkLogicAbout>(*view, rkWin32AboutVersion()));
    } else if (which == "driveConfig") {
        view = std::make_unique<rkWin32DialogView>(rkDialogTables::driveConfig());
        view->setLogic(std::make_unique<rkLogicDriveConfig>(*view, &plan[0], nullptr, true));
    } else if (which == "validation") {
        // Held after its space check, so that the photograph shows its lines half way.
        rkValidationPauses pauses{std::chrono::milliseconds(0), std::chrono::hours(1), std::chrono::milliseconds(0),
                                  std::chrono::milliseconds(0)};
        view = std::make_unique<rkWin32DialogView>(rkDialogTables::validation());
        view->setLogic(std::make_unique<rkLogicValidation>(*view, rkWin32Poster(),
                                                           rkTestSettings{plan, 1, rkTestMode::write}, pauses));
    } else if (which == "testResult") {
        view = std::make_unique<rkWin32DialogView>(rkDialogTables::testResult());
        view->setLogic(std::make_unique<rkLogicTestResult>(*view, rkTestSettings{plan, 1, rkTestMode::write}));
    } else if (which == "recordingCheck") {
        view = std::make_unique<rkWin32TestResultView>(rkDialogTables::recordingCheck());
        view->setLogic(std::make_unique<rkLogicRecordingCheck>(*view, rkTestSettings{plan, 1, rkTestMode::write}));
    } else if (which == "fileCopy") {
        view = std::make_unique<rkWin32DialogView>(rkDialogTables::fileCopy());
        view->setLogic(std::make_unique<rkLogicFileCopy>(*view, rkWin32Poster(), drives.root(0), drives.root(1), 1));
    } else {
        // An unknown name ends the program with code 2 before a window is created, so the caller
        // can tell it from a dialog that was shown.
        return 2;
    }
    // Every branch above has set the logic by now, so it is in place when the window and its
    // controls come into being.
    view->create(nullptr, true);
    runForever();
    return 0;
}
