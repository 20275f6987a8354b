/*
 * Sizes and paints drop-down lists whose items may be too long for the closed box. Fitting
 * measures the items and widens only the opened list, while drawing answers an owner-draw request
 * for one item and calls the middle-shortening function for the box's face. Fitting sees just the
 * items present at the call, so it has to run again after they change.
 */
#include "win32/rkWin32DropDown.h"

#include <algorithm>
#include <string>

namespace {

// Room for the list's border and a vertical scroll bar beside the widest text.
constexpr int kListMargin = 8;

}  // namespace

void rkWin32FitDropDown(HWND comboBox)
{
    if (!comboBox) return;
    const HDC context = GetDC(comboBox);
    if (!context) return;
    const auto font = reinterpret_cast<HFONT>(SendMessageW(comboBox, WM_GETFONT, 0, 0));
    // A fresh context starts out with the system font, so the box's own font goes in for
    // measuring; the old object goes back before the context is released.
    const HGDIOBJ previous = font ? SelectObject(context, font) : nullptr;
    int widest = 0;
    const int count = static_cast<int>(SendMessageW(comboBox, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const auto length = SendMessageW(comboBox, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        // Skips empty items and the negative CB_ERR, which would otherwise become a huge buffer
        // size.
        if (length <= 0) continue;
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(comboBox, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        SIZE size{};
        GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(length), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    if (previous) SelectObject(context, previous);
    ReleaseDC(comboBox, context);
    const int scrollBar = GetSystemMetrics(SM_CXVSCROLL);
    SendMessageW(comboBox, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + scrollBar + kListMargin), 0);
}

std::wstring rkWin32ShortenedInMiddle(HDC context, const std::wstring& text, int width)
{
    const auto widthOf = [context](const std::wstring& candidate) {
        SIZE size{};
        GetTextExtentPoint32W(context, candidate.c_str(), static_cast<int>(candidate.size()), &size);
        return static_cast<int>(size.cx);
    };
    if (widthOf(text) <= width) return text;
    // The head gets the odd character: keeping 5 of 10 leaves the first 3 and the last 2 around
    // the ellipsis.
    const auto keeping = [&text](std::size_t kept) {
        const std::size_t head = (kept + 1) / 2;
        return text.substr(0, head) + L"\u2026" + text.substr(text.size() - (kept - head));
    };
    // The most characters of the two ends that still fit beside the ellipsis.
    std::size_t fits = 0, tooMany = text.size();
    // Bisection: `tooMany` starts at the full length, already known not to fit, and `fits` at 0
    // untested, so where even one character is too much the ellipsis stands alone, whatever its
    // width.
    while (tooMany - fits > 1) {
        const std::size_t middle = (fits + tooMany) / 2;
        (widthOf(keeping(middle)) <= width ? fits : tooMany) = middle;
    }
    return keeping(fits);
}

void rkWin32DrawDropDownItem(const DRAWITEMSTRUCT& item)
{
    // An empty list asks for its face with item -1, which has no text to fetch.
    if (item.itemID == static_cast<UINT>(-1)) return;
    const auto length = SendMessageW(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
    std::wstring text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
    SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
    // Drops the terminator that CB_GETLBTEXT needed room for, so that it is neither measured nor
    // drawn.
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT area = item.rcItem;
    area.left += 2;
    if (item.itemState & ODS_COMBOBOXEDIT) text = rkWin32ShortenedInMiddle(item.hDC, text, area.right - area.left);
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
}
