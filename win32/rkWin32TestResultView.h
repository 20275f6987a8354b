#pragma once

#include "win32/rkWin32DialogView.h"

class rkLogicTestResult;

// "Test Result" as a native dialog: the table's view plus "Save Report...", which lives in the
// dialog's context menu (right click, the menu key or Shift+F10) as the button table is the
// product's own. The logic enables it once the test has finished or been stopped.
class rkWin32TestResultView : public rkWin32DialogView {
public:
    rkWin32TestResultView();

    void enable(int id, bool enabled) override;
    bool canSaveReport() const { return canSaveReport_; }
    // Asks where to put the page and writes it there; a failure is shown in a message box.
    void saveReport();
    // Where the context menu opens for a request at `at` (screen coordinates, or -1 from the
    // keyboard).
    POINT menuPoint(LPARAM at) const;

protected:
    bool onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void showContextMenu(LPARAM at);
    const rkLogicTestResult& test() const;

    bool canSaveReport_ = false;
};
