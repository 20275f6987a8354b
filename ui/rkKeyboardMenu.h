#pragma once

class QWidget;

// Gives a dialog with a context menu its keyboard: the menu key and Shift+F10 (which Qt does not
// turn into a menu request) open the menu of the control with the focus, or the dialog's, at
// that control inside the dialog.
void rkAddKeyboardMenu(QWidget* dialog);
