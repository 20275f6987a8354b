/*
 * Shows a message box through the installed function if there is one, else through MessageBoxW; a
 * function-local static holds the replacement, empty until one is set.
 */
#include "win32/rkWin32MessageBox.h"

namespace {

rkWin32MessageBoxFunction& replacement()
{
    static rkWin32MessageBoxFunction function;
    return function;
}

}  // namespace

int rkWin32MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    if (replacement()) return replacement()(owner, text, caption, type);
    return MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

void rkWin32SetMessageBoxFunction(rkWin32MessageBoxFunction function)
{
    replacement() = std::move(function);
}
