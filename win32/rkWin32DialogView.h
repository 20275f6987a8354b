#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/rkDialogTables.h"
#include "dialogs/rkDialogView.h"
#include "dialogs/rkLogicDialog.h"
#include "win32/rkWin32Template.h"

// A native dialog laid out from a table of dialogs/rkDialogTables, and the view of the dialog's
// logic: the logic sets its controls through dialog-item, list-view and combo-box messages and
// hears its commands, timers and the end of its run.
class rkWin32DialogView : public rkDialogView {
public:
    explicit rkWin32DialogView(const rkDialogTemplate& table);
    // The logic goes first, while every control it might still reach exists.
    ~rkWin32DialogView() override;
    rkWin32DialogView(const rkWin32DialogView&) = delete;
    rkWin32DialogView& operator=(const rkWin32DialogView&) = delete;

    // The logic sets up the controls once they exist, when the dialog is created.
    void setLogic(std::unique_ptr<rkLogicDialog> logic);

    // Runs the dialog modally over its owner and returns how its run ended.
    rkDialogResult runModal(HWND owner);
    // Creates the dialog without a modal run, as tests and screenshots do; the end of its run then
    // hides it and keeps the result.
    HWND create(HWND owner, bool visible);
    HWND window() const { return window_; }
    HWND item(int id) const { return GetDlgItem(window_, id); }
    // How the run ended, once it has.
    std::optional<rkDialogResult> result() const { return result_; }
    // The tooltip of the list's cell under a point in the list's client coordinates; empty where
    // there is no cell.
    std::string cellToolTip(int listId, POINT inList) const;
    // What a list's cell shows: its text, shortened in the middle where its column is capped and
    // too narrow for it (the cell's own text and tooltip stay whole).
    std::wstring shownCellText(int listId, int row, int column) const;
    // The tooltip window that shows a list's cell tooltips.
    HWND cellTips(int listId) const;
    // Where a context menu opens for a request at `at` (screen coordinates, or -1 from the
    // keyboard: the menu key or Shift+F10).
    POINT menuPoint(LPARAM at) const;
    // The last modal run never showed the dialog: the window could not be created.
    bool failedToRun() const { return failedToRun_; }

    void setText(int id, const std::string& text) override;
    std::string text(int id) const override;
    void enable(int id, bool enabled) override;
    void show(int id, bool visible) override;
    void focus(int id) override;
    void setChecked(int id, bool checked) override;
    bool isChecked(int id) const override;
    void setItems(int id, const std::vector<std::string>& items) override;
    void select(int id, int index) override;
    int selection(int id) const override;
    void setColumns(int id, const std::vector<rkListColumn>& columns) override;
    void setRows(int id, const std::vector<rkListRow>& rows) override;
    void selectRow(int id, int row) override;
    int selectedRow(int id) const override;
    rkAnswer ask(const rkQuestion& question) override;
    std::string chooseSaveFile(const rkSaveFileQuestion& question) override;
    void startTimer(int id, int milliseconds) override;
    void killTimer(int id) override;
    void close(rkDialogResult result) override;

protected:
    // The controls exist and the logic has set them up.
    virtual void onCreated() {}
    // Every message but WM_INITDIALOG comes here first; true when handled, and the view then
    // leaves it alone.
    virtual bool onMessage(UINT, WPARAM, LPARAM) { return false; }
    rkLogicDialog* logic() const { return logic_.get(); }

private:
    static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
    void onCommand(int id);
    // Gives a list its cell tooltips: one tool over the whole list, its text asked for each time
    // it shows, and hidden when the pointer moves to another cell so the next one is asked anew.
    void addCellTips(int listId);
    bool onCellTipText(NMHDR* header);
    // Draws the cells of capped columns itself, so that a long root keeps both its ends.
    bool onCustomDraw(NMHDR* header);
    static LRESULT CALLBACK listProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR view);

    const rkDialogTemplate& table_;
    rkWin32Template template_;
    std::unique_ptr<rkLogicDialog> logic_;
    HWND window_ = nullptr;
    bool modal_ = false;
    bool shown_ = false;
    bool failedToRun_ = false;
    std::optional<rkDialogResult> result_;
    // The columns of each list view: the least each is wide, and the most where it is capped.
    std::map<int, std::vector<rkListColumn>> columns_;
    // The rows each list shows, for their cells' tooltips, and the tooltip window of each list.
    std::map<int, std::vector<rkListRow>> rows_;
    std::map<int, HWND> cellTips_;
    std::wstring shownTip_;
};
