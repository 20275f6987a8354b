#include <windows.h>

#include <commctrl.h>

#include "win32/rkWin32MainWindow.h"
#include "win32/rkWin32Program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // The list view and the version-6 look of every other control.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    rkWin32MainWindow window;
    return rkWin32RunProgram(window);
}
