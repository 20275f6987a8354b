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
    const HGDIOBJ previous = font ? SelectObject(context, font) : nullptr;
    int widest = 0;
    const int count = static_cast<int>(SendMessageW(comboBox, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const auto length = SendMessageW(comboBox, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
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
