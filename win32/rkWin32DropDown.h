#pragma once

#include <windows.h>

#include <string>

// Opens a drop-down list at least as wide as its longest item, so that a long mount point shows
// whole while the closed list keeps the table's width.
void rkWin32FitDropDown(HWND comboBox);
// Text that fits `width` pixels in the context's font: whole when it fits, else both its ends with
// "…" in its middle, as the Qt program shortens a root, so that the end of a long root stays in
// sight.
std::wstring rkWin32ShortenedInMiddle(HDC context, const std::wstring& text, int width);
// Draws one item of an owner-drawn drop-down list: the closed list's face shortens its item in
// the middle, the open list shows every item whole.
void rkWin32DrawDropDownItem(const DRAWITEMSTRUCT& item);
