#pragma once

// The font every dialog is laid out in and the program's icon, set once for the whole process
// before the first dialog is built: the dialog templates measure their units in this font.
void rkApplyDesktopLook();
