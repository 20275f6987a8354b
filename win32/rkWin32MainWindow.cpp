/*
 * Connects the main window's logic to Windows: the logic is handed this object twice, as its view
 * and as the opener of further dialogs, and its requests come back through the run functions,
 * which pass this window on as owner. Messages go the other way, from the window through onMessage
 * to the logic. The About entry's text is loaded once at creation and shared by the window menu
 * and the context menu.
 */
#include "win32/rkWin32MainWindow.h"

#include "dialogs/rkControlIds.h"
#include "dialogs/rkLogicMainWindow.h"
#include "platform/rkPlatformWin32_win32.h"
#include "win32/rkWin32Dialogs.h"

rkWin32MainWindow::rkWin32MainWindow() : rkWin32DialogView(rkDialogTables::mainWindow())
{
    auto logic = std::make_unique<rkLogicMainWindow>(*this, static_cast<rkDialogOpener&>(*this));
    // A plain pointer taken before ownership moves to the base; it is good only while the base
    // keeps this logic.
    main_ = logic.get();
    setLogic(std::move(logic));
}

const rkTestPlan& rkWin32MainWindow::plan() const
{
    return main_->plan();
}

void rkWin32MainWindow::onCreated()
{
    const HINSTANCE module = GetModuleHandleW(nullptr);
    const auto icon = [module](int size) {
        // LR_SHARED icons belong to the system, so nothing here destroys them.
        return reinterpret_cast<LPARAM>(LoadImageW(module, MAKEINTRESOURCEW(rkIds::resource::kMainIcon), IMAGE_ICON,
                                                   GetSystemMetrics(size), GetSystemMetrics(size), LR_SHARED));
    };
    SendMessageW(window(), WM_SETICON, ICON_BIG, icon(SM_CXICON));
    SendMessageW(window(), WM_SETICON, ICON_SMALL, icon(SM_CXSMICON));

    wchar_t entry[64] = {};
    // LoadStringW returns 0 for a missing string, and the built-in text steps in.
    aboutText_ = LoadStringW(module, rkIds::resource::kAboutMenuString, entry, static_cast<int>(std::size(entry)))
                     ? std::wstring(entry)
                     : rkPlatformWin32::wide(rkIds::resource::kAboutMenuText);
    // FALSE asks for this window's own copy of the menu, which may be changed and goes with the
    // window.
    if (const HMENU menu = GetSystemMenu(window(), FALSE)) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, rkIds::resource::kAboutMenuCommand, aboutText_.c_str());
    }
}

bool rkWin32MainWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CONTEXTMENU) {
        showContextMenu(lParam);
        return true;
    }
    // The window's own commands (move, close, ...) go on to the window.
    return message == WM_SYSCOMMAND && main_->onSystemCommand(static_cast<int>(wParam));
}

void rkWin32MainWindow::showContextMenu(LPARAM at)
{
    // The window menu's "&About..." again, where the keyboard reaches it inside the window as in
    // the Qt program: right click, the menu key or Shift+F10.
    const POINT point = menuPoint(at);
    const HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, rkIds::resource::kAboutMenuCommand, aboutText_.c_str());
    // TPM_RETURNCMD hands the choice back here instead of sending a WM_COMMAND, so it is passed to
    // the logic by hand below; 0 means that the menu was dismissed.
    const int chosen =
        static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0, window(), nullptr));
    DestroyMenu(menu);
    if (chosen == rkIds::resource::kAboutMenuCommand) main_->onSystemCommand(chosen);
}

bool rkWin32MainWindow::runDriveConfig(rkDriveConfig* targetConfig, bool editMode)
{
    // Read before the dialog opens, since the dialog takes the focus.
    const HWND focused = GetFocus();
    const bool accepted = rkWin32RunDriveConfig(window(), targetConfig, &main_->plan(), editMode);
    // However the dialog ended (a cancel answered in a message box leaves the focus nowhere), the
    // keyboard goes on where it was in this window.
    SetFocus(focused && IsChild(window(), focused) ? focused : window());
    return accepted;
}

bool rkWin32MainWindow::runValidation(const rkTestSettings& settings, std::shared_ptr<rkDriveLocks> locks,
                                      rkValidationFigures& figures)
{
    // The dialog gets this call's share of the locks and the address of the caller's figures, not
    // a copy.
    return rkWin32RunValidation(window(), settings, std::move(locks), &figures);
}

void rkWin32MainWindow::runTestResult(const rkTestSettings& settings, const rkValidationFigures& figures)
{
    rkWin32RunTestResult(window(), settings, figures);
}

void rkWin32MainWindow::runRecordingCheck(const rkTestSettings& settings, const rkValidationFigures& figures)
{
    rkWin32RunRecordingCheck(window(), settings, figures);
}

void rkWin32MainWindow::runFileCopy(const std::string& sourceDrive, const std::string& destinationDrive,
                                    std::uint32_t fileSizeMB)
{
    rkWin32RunFileCopy(window(), sourceDrive, destinationDrive, fileSizeMB);
}

void rkWin32MainWindow::runAbout()
{
    rkWin32RunAbout(window());
}
