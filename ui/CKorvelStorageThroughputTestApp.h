#pragma once

#include <QApplication>

// The process: sets the desktop look, runs the main window modally and ends when it closes.
// Qt needs the program's arguments for its application object, so this one lives in main()
// rather than as a global constructed before it.
class CKorvelStorageThroughputTestApp {
public:
    CKorvelStorageThroughputTestApp(int& argc, char** argv);

    // Runs the main window until the user closes it; always false, as nothing runs after it.
    bool initInstance();

private:
    QApplication application_;
};
