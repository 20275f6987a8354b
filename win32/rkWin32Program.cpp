/*
 * Runs the window first and asks failedToRun() only afterwards, as the exit code depends on how
 * that run went.
 */
#include "win32/rkWin32Program.h"

#include "platform/rkPlatformDebug.h"
#include "win32/rkWin32DialogView.h"

int rkWin32RunProgram(rkWin32DialogView& mainWindow)
{
    mainWindow.runModal(nullptr);
    if (!mainWindow.failedToRun()) return 0;
    rkPlatformDebug::output("korvel-stt-gui: unable to create the main window\n");
    return 1;
}
