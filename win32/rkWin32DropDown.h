#pragma once

#include <windows.h>

// Opens a drop-down list at least as wide as its longest item, so that a long mount point shows
// whole while the closed list keeps the table's width.
void rkWin32FitDropDown(HWND comboBox);
