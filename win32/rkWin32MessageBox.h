#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Every message box of the desktop program goes through here, so that tests can answer them.
// The function takes MessageBoxW's arguments and returns its answer (IDOK, IDYES, IDNO).
using rkWin32MessageBoxFunction =
    std::function<int(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)>;

int rkWin32MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);
// Replaces MessageBoxW; an empty function brings it back.
void rkWin32SetMessageBoxFunction(rkWin32MessageBoxFunction function);
