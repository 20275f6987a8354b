#pragma once

// Where a context menu opened from the keyboard (the menu key or Shift+F10) appears, for both
// desktop programs.

struct rkMenuPoint {
    int x;
    int y;
};

struct rkMenuRect {
    int x;
    int y;
    int width;
    int height;
};

// In the window's client coordinates: the middle of the control that has the focus (`focused`,
// the client area itself when no control has it), kept inside the client area, so that the menu
// opens where the user looks and never beside the window.
rkMenuPoint rkKeyboardMenuPoint(const rkMenuRect& focused, const rkMenuRect& client);
