#pragma once

class rkWin32DialogView;

// The desktop program from its main window's modal run to its exit code: 0 once the user has
// closed the window, 1 when the window could not be created, which it tells the debug channel
// (the program has no console and no window left to say it in).
int rkWin32RunProgram(rkWin32DialogView& mainWindow);
