#include "win32/rkWin32TestResultView.h"

#include "dialogs/rkControlIds.h"
#include "dialogs/rkKeyboardMenu.h"
#include "dialogs/rkLogicTestResult.h"
#include "platform/rkPlatformWholeFile.h"
#include "platform/rkPlatformWin32_win32.h"
#include "runs/rkReportHtml.h"
#include "win32/rkWin32FileDialog.h"
#include "win32/rkWin32MessageBox.h"

using rkPlatformWin32::utf8;
using rkPlatformWin32::wide;

rkWin32TestResultView::rkWin32TestResultView() : rkWin32DialogView(rkDialogTables::testResult()) {}

void rkWin32TestResultView::enable(int id, bool enabled)
{
    if (id == rkIds::testResult::kSaveReport)
        canSaveReport_ = enabled;
    else
        rkWin32DialogView::enable(id, enabled);
}

const rkLogicTestResult& rkWin32TestResultView::test() const
{
    return static_cast<const rkLogicTestResult&>(*logic());
}

bool rkWin32TestResultView::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CONTEXTMENU) {
        showContextMenu(lParam);
        return true;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == rkIds::testResult::kSaveReport) {
        if (canSaveReport_) saveReport();
        return true;
    }
    return false;
}

POINT rkWin32TestResultView::menuPoint(LPARAM at) const
{
    if (at != -1) return {static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    // From the keyboard the menu opens at the control with the focus, inside the dialog.
    RECT client;
    GetClientRect(window(), &client);
    RECT focused = client;
    const HWND focus = GetFocus();
    if (focus && IsChild(window(), focus)) {
        GetWindowRect(focus, &focused);
        MapWindowPoints(HWND_DESKTOP, window(), reinterpret_cast<POINT*>(&focused), 2);
    }
    const rkMenuPoint inside =
        rkKeyboardMenuPoint({focused.left, focused.top, focused.right - focused.left, focused.bottom - focused.top},
                            {0, 0, client.right, client.bottom});
    POINT point{inside.x, inside.y};
    ClientToScreen(window(), &point);
    return point;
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
    if (chosen == rkIds::testResult::kSaveReport && canSaveReport_) saveReport();
}

void rkWin32TestResultView::saveReport()
{
    const rkRunRecord& record = test().record();
    const std::wstring path = rkWin32SaveFileName(window(), wide(rkReportHtml::fileName(record)));
    if (path.empty()) return;
    std::string error;
    if (!rkPlatformWholeFile::write(utf8(path), rkReportHtml::page(record), error))
        rkWin32MessageBox(window(), L"Unable to save the report to " + path + L": " + wide(error), L"Save Report",
                          MB_OK | MB_ICONWARNING);
}
