#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "dialogs/rkDialogView.h"

// The "Save As" dialog of the desktop program goes through here, so that tests can answer it.
// The function takes the owner and the question and returns the chosen path, or an empty one when
// the user cancels.
using rkWin32SaveFileFunction = std::function<std::wstring(HWND owner, const rkSaveFileQuestion& question)>;

std::wstring rkWin32SaveFileName(HWND owner, const rkSaveFileQuestion& question);
// Replaces the system's dialog; an empty function brings it back.
void rkWin32SetSaveFileFunction(rkWin32SaveFileFunction function);
