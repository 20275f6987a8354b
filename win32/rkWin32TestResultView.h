#pragma once

#include "win32/rkWin32DialogView.h"

// A timed test's dialog ("Test Result", "Recording Check") as a native dialog: the table's view
// plus "Save Report...", which lives in the dialog's context menu (right click, the menu key or
// Shift+F10) as the table holds one button only. The logic enables it once the test has finished
// or been stopped, and saves the report.
class rkWin32TestResultView : public rkWin32DialogView {
public:
    explicit rkWin32TestResultView(const rkDialogTemplate& table = rkDialogTables::testResult());

    void enable(int id, bool enabled) override;

protected:
    bool onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void showContextMenu(LPARAM at);

    bool canSaveReport_ = false;
};
