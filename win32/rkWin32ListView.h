#pragma once

#include <windows.h>

#include <vector>

#include "dialogs/rkDialogView.h"

// The report view of a list-view control as the dialogs' logic fills it.

// Replaces the columns; each starts at its table width.
void rkWin32SetColumns(HWND list, const std::vector<rkListColumn>& columns);
// Replaces the rows; the selection goes with the old ones.
void rkWin32SetRows(HWND list, const std::vector<rkListRow>& rows);
// Widens each column to its heading and its longest cell, never below its table width and never
// beyond its cap, so long mount points and fast rates stay readable.
void rkWin32FitColumns(HWND list, const std::vector<rkListColumn>& columns);
