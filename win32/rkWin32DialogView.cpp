/*
 * Runs a native dialog built from a table and turns its window messages into calls on the logic it
 * owns, while the logic sets and reads the controls through the view. dialogProc ties the view to
 * the window at WM_INITDIALOG and hands later messages to handle(), which offers them to
 * onMessage() first. Call setLogic() before runModal() or create(), since onInit() runs inside the
 * creation. The run ends through close(), whose first result stands. List columns and rows are
 * kept here as well, because the cell tooltips and the drawing of capped cells work from them.
 */
#include "win32/rkWin32DialogView.h"

#include <commctrl.h>

#include "dialogs/rkKeyboardMenu.h"
#include "platform/rkPlatformWin32_win32.h"
#include "win32/rkWin32DropDown.h"
#include "win32/rkWin32FileDialog.h"
#include "win32/rkWin32ListView.h"
#include "win32/rkWin32MessageBox.h"

namespace {

// Posted from WM_INITDIALOG: the dialog is on screen once its message loop takes this.
constexpr UINT kShown = WM_APP + 1;

using rkPlatformWin32::utf8;
using rkPlatformWin32::wide;

}  // namespace

// table_ is a reference that handle() still reads when Enter is pressed, so the table must outlive
// the view.
rkWin32DialogView::rkWin32DialogView(const rkDialogTemplate& table) : table_(table), template_(table)
{}

rkWin32DialogView::~rkWin32DialogView()
{
    logic_.reset();
    // Only a window made by create() is still there: after a modal run WM_NCDESTROY has cleared
    // window_. Messages sent during the destruction still reach this object, but find no logic.
    if (window_) DestroyWindow(window_);
}

void rkWin32DialogView::setLogic(std::unique_ptr<rkLogicDialog> logic)
{
    logic_ = std::move(logic);
}

// result_ is not cleared here, so each run needs a fresh view: with an old result in place,
// close() would return before EndDialog.
rkDialogResult rkWin32DialogView::runModal(HWND owner)
{
    modal_ = true;
    const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), template_.get(), owner, dialogProc,
                                                   reinterpret_cast<LPARAM>(this));
    // -1: the window or one of its controls could not be made; 0: no owner window to run over.
    failedToRun_ = !result_ && (answer == -1 || answer == 0);
    // A result set by close() wins over the answer. Without one, everything but IDOK counts as
    // cancel, a failed creation included.
    if (!result_) result_ = answer == IDOK ? rkDialogResult::ok : rkDialogResult::cancel;
    return *result_;
}

HWND rkWin32DialogView::create(HWND owner, bool visible)
{
    modal_ = false;
    // The returned handle is not needed: dialogProc has set window_ by the time this call returns,
    // and it stays null if the creation failed.
    CreateDialogIndirectParamW(GetModuleHandleW(nullptr), template_.get(), owner, dialogProc,
                               reinterpret_cast<LPARAM>(this));
    if (window_ && visible) ShowWindow(window_, SW_SHOW);
    return window_;
}

INT_PTR CALLBACK rkWin32DialogView::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // lParam is the view that runModal() or create() passed in. It is stored before handle()
        // runs, because onInit() already needs window_ to reach the controls.
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<rkWin32DialogView*>(lParam)->window_ = window;
    }
    auto* view = reinterpret_cast<rkWin32DialogView*>(GetWindowLongPtrW(window, DWLP_USER));
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when no view is stored yet.
    if (!view) return FALSE;
    // The last message of the window: both links are cut, so that neither the window nor the view
    // can reach the other afterwards. onMessage() does not see it.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, DWLP_USER, 0);
        view->window_ = nullptr;
        return FALSE;
    }
    return view->handle(message, wParam, lParam);
}

INT_PTR rkWin32DialogView::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_INITDIALOG && onMessage(message, wParam, lParam)) return TRUE;
    switch (message) {
        case WM_INITDIALOG:
            // The logic fills the controls first, so onCreated() of a derived view finds them set
            // up.
            if (logic_) logic_->onInit();
            onCreated();
            PostMessageW(window_, kShown, 0, 0);
            return TRUE;
        case kShown:
            // shown_ keeps onShown() to one call per view, even if the message comes again.
            if (!shown_ && logic_) {
                shown_ = true;
                logic_->onShown();
            }
            return TRUE;
        case WM_COMMAND: {
            // Buttons, Enter (as the default button) and Esc (as IDCANCEL) arrive as clicks.
            if (HIWORD(wParam) != BN_CLICKED) return TRUE;
            int id = LOWORD(wParam);
            // Enter where no default button answers arrives as IDOK from no control: it goes where
            // the Qt program sends it, the same rule for both.
            if (id == IDOK && lParam == 0 && !item(IDOK)) {
                const HWND focus = GetFocus();
                // rkIdStatic serves both ways: passed in, it stands for no focused control of this
                // dialog; returned, it means that Enter does nothing.
                id = rkDialogTables::enterCommand(table_,
                                                  focus && IsChild(window_, focus) ? GetDlgCtrlID(focus) : rkIdStatic);
                if (id == rkIdStatic) return TRUE;
            }
            onCommand(id);
            return TRUE;
        }
        case WM_CLOSE:
            // The close box is the cancel button, also in a dialog whose cancel button is disabled.
            onCommand(IDCANCEL);
            return TRUE;
        case WM_TIMER:
            if (logic_) logic_->onTimer(static_cast<int>(wParam));
            return TRUE;
        case WM_NOTIFY:
            // Tooltip requests and custom drawing have different notification codes, so at most
            // one of the two handles a message. FALSE leaves other notifications to the default
            // handling.
            return onCellTipText(reinterpret_cast<NMHDR*>(lParam)) || onCustomDraw(reinterpret_cast<NMHDR*>(lParam))
                       ? TRUE
                       : FALSE;
        case WM_DRAWITEM: {
            const auto& drawn = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (drawn.CtlType != ODT_COMBOBOX) return FALSE;
            rkWin32DrawDropDownItem(drawn);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

void rkWin32DialogView::onCommand(int id)
{
    // With a logic set, IDOK and IDCANCEL do not end the dialog by themselves; the logic decides
    // and calls close(). Without one, these two buttons close it directly.
    if (logic_) {
        logic_->onCommand(id);
        return;
    }
    if (id == IDOK) close(rkDialogResult::ok);
    if (id == IDCANCEL) close(rkDialogResult::cancel);
}

void rkWin32DialogView::close(rkDialogResult result)
{
    // The first result stands. As result_ is set before onEnded() is called, a close() from inside
    // that call returns here instead of ending the run twice.
    if (result_) return;
    result_ = result;
    if (modal_)
        EndDialog(window_, result == rkDialogResult::ok ? IDOK : IDCANCEL);
    else
        ShowWindow(window_, SW_HIDE);
    // However the run ends, the logic hears of it: a worker's channel closes, a test stops its streams.
    if (logic_) logic_->onEnded();
}

void rkWin32DialogView::setText(int id, const std::string& text)
{
    SetDlgItemTextW(window_, id, wide(text).c_str());
}

std::string rkWin32DialogView::text(int id) const
{
    const HWND control = item(id);
    if (!control) return {};
    // One character more for the terminator: for "abc" the length is 3, the buffer 4, and the
    // copied count 3 cuts the string back. The reported length may exceed the real one, so the
    // copied count decides.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return utf8(text);
}

void rkWin32DialogView::enable(int id, bool enabled)
{
    if (const HWND control = item(id)) EnableWindow(control, enabled);
}

void rkWin32DialogView::show(int id, bool visible)
{
    if (const HWND control = item(id)) ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
}

void rkWin32DialogView::focus(int id)
{
    const HWND control = item(id);
    if (!control) return;
    // Through the dialog manager, so that the default button follows the focus.
    SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    SetFocus(control);
    // Controls that report DLGC_HASSETSEL, such as edit fields, get their whole text selected (0
    // to -1), so that typing replaces it.
    if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
}

void rkWin32DialogView::setChecked(int id, bool checked)
{
    SendDlgItemMessageW(window_, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool rkWin32DialogView::isChecked(int id) const
{
    return SendDlgItemMessageW(window_, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void rkWin32DialogView::setItems(int id, const std::vector<std::string>& items)
{
    // This also drops the selection, so select() has to come after setItems().
    SendDlgItemMessageW(window_, id, CB_RESETCONTENT, 0, 0);
    for (const std::string& text : items)
        SendDlgItemMessageW(window_, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(text).c_str()));
    rkWin32FitDropDown(item(id));
}

void rkWin32DialogView::select(int id, int index)
{
    // An index of -1 clears the selection.
    SendDlgItemMessageW(window_, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int rkWin32DialogView::selection(int id) const
{
    // CB_ERR, which is -1, when no item is selected.
    return static_cast<int>(SendDlgItemMessageW(window_, id, CB_GETCURSEL, 0, 0));
}

void rkWin32DialogView::setColumns(int id, const std::vector<rkListColumn>& columns)
{
    // Kept for later: setRows() fits the widths to these columns, and onCustomDraw() looks up
    // which of them are capped.
    columns_[id] = columns;
    rkWin32SetColumns(item(id), columns);
    // A list gets its tooltip window once, however often its columns are set; a second one would
    // also ask for and show texts.
    if (!cellTips_.count(id)) addCellTips(id);
}

void rkWin32DialogView::addCellTips(int listId)
{
    const HWND list = item(listId);
    if (!list) return;
    // Owned by the dialog window, so Windows destroys it together with the dialog.
    const HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    if (!tips) return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // The tool is the list window itself, and TTF_SUBCLASS lets the tooltip watch the list's mouse
    // messages without any relaying here.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(list);
    // No fixed text: the tooltip asks tool.hwnd, the dialog, with TTN_GETDISPINFOW, which
    // onCellTipText() answers for the cell under the pointer.
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // Long roots and reasons break into lines rather than running off the screen.
    SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, 600);
    cellTips_[listId] = tips;
    // listProc gets the bare view pointer, so the view has to outlive the list window; the
    // destructor sees to that by destroying the dialog first.
    SetWindowSubclass(list, listProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK rkWin32DialogView::listProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                             DWORD_PTR data)
{
    if (message == WM_MOUSEMOVE) {
        auto* view = reinterpret_cast<rkWin32DialogView*>(data);
        // Another cell under the pointer: the tip shown goes, and the next one asks for its text.
        LVHITTESTINFO hit{};
        hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        // Row and column packed into one value, kept as a window property of the list: row 3,
        // column 2 gives 0x00020003. A property not yet set reads as 0, the same as row 0, column
        // 0.
        const LPARAM cell = MAKELPARAM(hit.iItem, hit.iSubItem);
        const auto last = reinterpret_cast<LPARAM>(GetPropW(list, L"rkCell"));
        if (cell != last) {
            SetPropW(list, L"rkCell", reinterpret_cast<HANDLE>(cell));
            if (const HWND tips = view->cellTips(GetDlgCtrlID(list))) SendMessageW(tips, TTM_POP, 0, 0);
        }
    } else if (message == WM_NCDESTROY) {
        // A window's properties and subclass must be removed before the window is gone;
        // WM_NCDESTROY is the last chance.
        RemovePropW(list, L"rkCell");
        RemoveWindowSubclass(list, listProc, 0);
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

HWND rkWin32DialogView::cellTips(int listId) const
{
    const auto found = cellTips_.find(listId);
    return found == cellTips_.end() ? nullptr : found->second;
}

std::string rkWin32DialogView::cellToolTip(int listId, POINT inList) const
{
    const HWND list = item(listId);
    const auto rows = rows_.find(listId);
    if (!list || rows == rows_.end()) return {};
    LVHITTESTINFO hit{};
    hit.pt = inList;
    // A point beside the rows gives item -1, which must not reach the casts to an unsigned index
    // below.
    if (SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0 || hit.iItem < 0) return {};
    const auto row = static_cast<std::size_t>(hit.iItem);
    const auto column = static_cast<std::size_t>(hit.iSubItem);
    // Checked against the stored rows, since a row may hold fewer cells than the list has columns.
    if (row >= rows->second.size() || column >= rows->second[row].size()) return {};
    return rows->second[row][column].toolTip;
}

std::wstring rkWin32DialogView::shownCellText(int listId, int row, int column) const
{
    const auto rows = rows_.find(listId);
    const auto columns = columns_.find(listId);
    if (rows == rows_.end() || columns == columns_.end()) return {};
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    if (r >= rows->second.size() || c >= rows->second[r].size()) return {};
    const std::wstring text = wide(rows->second[r][c].text);
    // Only a column with a maxWidth above 0 is shortened; a cell beyond the known columns shows
    // its whole text.
    if (c >= columns->second.size() || columns->second[c].maxWidth <= 0) return text;
    const HWND list = item(listId);
    RECT cell{};
    // LVM_GETSUBITEMRECT takes its input in the rectangle: the column in top, the kind of
    // rectangle in left.
    cell.top = column;
    cell.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETSUBITEMRECT, r, reinterpret_cast<LPARAM>(&cell));
    const HDC context = GetDC(list);
    // Measured in the list's own font, as a fresh device context would measure in another one. The
    // previous font goes back in before the context is released.
    const HGDIOBJ previous = SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    // The list's own margin on either side of a cell's text.
    constexpr int kCellMargin = 12;
    // A cell 120 wide leaves 108 for the text, 6 on either side, which matches the left inset in
    // onCustomDraw().
    const std::wstring shown = rkWin32ShortenedInMiddle(context, text, cell.right - cell.left - kCellMargin);
    SelectObject(context, previous);
    ReleaseDC(list, context);
    return shown;
}

bool rkWin32DialogView::onCustomDraw(NMHDR* header)
{
    if (header->code != NM_CUSTOMDRAW) return false;
    const auto listId = static_cast<int>(header->idFrom);
    const auto columns = columns_.find(listId);
    if (columns == columns_.end()) return false;
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    LRESULT result = CDRF_DODEFAULT;
    // The list asks in stages: the answer for the whole list requests one call per row, the answer
    // for a row requests one per cell, and only then can a single cell be drawn. Without the first
    // two answers the third stage never comes.
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        result = CDRF_NOTIFYITEMDRAW;
    } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        // Column 0 stays with the list's own drawing; for it LVIR_BOUNDS would give the whole row
        // instead of one cell.
        result = CDRF_NOTIFYSUBITEMDRAW;
    } else if (draw->nmcd.dwDrawStage == (CDDS_SUBITEM | CDDS_ITEMPREPAINT) && draw->iSubItem > 0 &&
               static_cast<std::size_t>(draw->iSubItem) < columns->second.size() &&
               columns->second[static_cast<std::size_t>(draw->iSubItem)].maxWidth > 0) {
        const int row = static_cast<int>(draw->nmcd.dwItemSpec);
        const HWND list = header->hwndFrom;
        RECT cell{};
        cell.top = draw->iSubItem;
        cell.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
        const bool selected = SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) != 0;
        // The list paints nothing in this cell after CDRF_SKIPDEFAULT, so background and selection
        // colour are filled in here. System colour brushes are shared and must not be deleted.
        FillRect(draw->nmcd.hdc, &cell, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetBkMode(draw->nmcd.hdc, TRANSPARENT);
        SetTextColor(draw->nmcd.hdc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        const std::wstring shown = shownCellText(listId, row, draw->iSubItem);
        cell.left += 6;
        // DT_NOPREFIX keeps an ampersand in the text visible instead of turning it into an
        // underline.
        DrawTextW(draw->nmcd.hdc, shown.c_str(), static_cast<int>(shown.size()), &cell,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        result = CDRF_SKIPDEFAULT;
    }
    // A dialog procedure cannot return this value directly: it goes into DWLP_MSGRESULT, and true
    // makes handle() return TRUE so that it is used.
    SetWindowLongPtrW(window_, DWLP_MSGRESULT, result);
    return true;
}

bool rkWin32DialogView::onCellTipText(NMHDR* header)
{
    if (header->code != TTN_GETDISPINFOW) return false;
    auto* request = reinterpret_cast<NMTTDISPINFOW*>(header);
    const auto list = reinterpret_cast<HWND>(header->idFrom);
    // With TTF_IDISHWND, idFrom is the window handle of the tool, here the list; requests for
    // other windows are left alone.
    if (!(request->uFlags & TTF_IDISHWND) || !IsChild(window_, list)) return false;
    POINT pointer;
    GetCursorPos(&pointer);
    ScreenToClient(list, &pointer);
    // Kept in a member because the tooltip reads the pointer after this method has returned. An
    // empty text shows no tooltip.
    shownTip_ = wide(cellToolTip(GetDlgCtrlID(list), pointer));
    request->lpszText = shownTip_.data();
    return true;
}

void rkWin32DialogView::setRows(int id, const std::vector<rkListRow>& rows)
{
    // Stored before the list is filled, so that a tooltip or a cell drawn from now on reads the
    // new rows.
    rows_[id] = rows;
    const HWND list = item(id);
    // Rows are replaced and columns measured once a second: drawn once, when all is in place,
    // so that no cell is painted at a width its column no longer has.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    rkWin32SetRows(list, rows);
    // Comes after the rows, as the widths depend on their texts. If setColumns() was never called
    // for this list, the lookup adds an empty set of columns.
    rkWin32FitColumns(list, columns_[id]);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void rkWin32DialogView::selectRow(int id, int row)
{
    LVITEMW state{};
    // The mask names the bits to change, the state their new values; both are needed to select the
    // row and give it the list's focus.
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendDlgItemMessageW(window_, id, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

int rkWin32DialogView::selectedRow(int id) const
{
    // The search starts before the first row (-1); the result is -1 when no row is selected.
    return static_cast<int>(SendDlgItemMessageW(window_, id, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

rkAnswer rkWin32DialogView::ask(const rkQuestion& question)
{
    UINT type = question.buttons == rkQuestionButtons::yesNo ? MB_YESNO : MB_OK;
    if (question.icon == rkQuestionIcon::warning) type |= MB_ICONWARNING;
    const int answer = rkWin32MessageBox(window_, wide(question.text), wide(question.caption), type);
    if (answer == IDYES) return rkAnswer::yes;
    if (answer == IDNO) return rkAnswer::no;
    // Neither yes nor no was answered: a yes/no question then counts as no, so nothing goes ahead
    // without a clear yes.
    return question.buttons == rkQuestionButtons::yesNo ? rkAnswer::no : rkAnswer::ok;
}

std::string rkWin32DialogView::chooseSaveFile(const rkSaveFileQuestion& question)
{
    return utf8(rkWin32SaveFileName(window_, question));
}

void rkWin32DialogView::startTimer(int id, int milliseconds)
{
    // Setting a timer that runs already restarts it.
    if (window_) SetTimer(window_, static_cast<UINT_PTR>(id), static_cast<UINT>(milliseconds), nullptr);
}

void rkWin32DialogView::killTimer(int id)
{
    if (window_) KillTimer(window_, static_cast<UINT_PTR>(id));
}

POINT rkWin32DialogView::menuPoint(LPARAM at) const
{
    // The halves are signed, since a monitor left of or above the primary one has negative
    // coordinates: 0xFF38 is -200, not 65336.
    if (at != -1) return {static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    // From the keyboard the menu opens at the control with the focus, inside the dialog.
    RECT client;
    GetClientRect(window(), &client);
    // Without a focused control inside the dialog, the whole client area stands in for it.
    RECT focused = client;
    const HWND focus = GetFocus();
    if (focus && IsChild(window(), focus)) {
        GetWindowRect(focus, &focused);
        // Converts both corners of the rectangle, hence 2 points, from screen to client
        // coordinates, which the rectangle of the dialog uses too.
        MapWindowPoints(HWND_DESKTOP, window(), reinterpret_cast<POINT*>(&focused), 2);
    }
    const rkMenuPoint inside =
        rkKeyboardMenuPoint({focused.left, focused.top, focused.right - focused.left, focused.bottom - focused.top},
                            {0, 0, client.right, client.bottom});
    POINT point{inside.x, inside.y};
    ClientToScreen(window(), &point);
    return point;
}
