/*
 * Keeps one command of a timed test's dialog in a context menu instead of a button. Enabling that
 * command only sets a flag, which is read when the menu is next built, so a menu already open does
 * not change. Other ids go to the base view.
 */
#include "win32/rkWin32TestResultView.h"

#include "dialogs/rkControlIds.h"
#include "platform/rkPlatformWin32_win32.h"

using rkPlatformWin32::wide;

rkWin32TestResultView::rkWin32TestResultView(const rkDialogTemplate& table) : rkWin32DialogView(table)
{}

void rkWin32TestResultView::enable(int id, bool enabled)
{
    if (id == rkIds::testResult::kSaveReport)
        canSaveReport_ = enabled;
    else
        rkWin32DialogView::enable(id, enabled);
}

bool rkWin32TestResultView::onMessage(UINT message, WPARAM, LPARAM lParam)
{
    // A WM_COMMAND of "Save Report..." goes on to the logic like a button's.
    if (message != WM_CONTEXTMENU) return false;
    showContextMenu(lParam);
    return true;
}

void rkWin32TestResultView::showContextMenu(LPARAM at)
{
    const POINT point = menuPoint(at);
    const HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | (canSaveReport_ ? MF_ENABLED : MF_GRAYED), rkIds::testResult::kSaveReport,
                wide(rkIds::testResult::kSaveReportText).c_str());
    const int chosen =
        static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0, window(), nullptr));
    DestroyMenu(menu);
    // The menu returns its choice rather than sending a command, so the logic is called directly,
    // provided that there is one.
    if (chosen == rkIds::testResult::kSaveReport && logic()) logic()->onCommand(chosen);
}
