#include "ui/CKorvelStorageThroughputTestApp.h"

#include "ui/CKorvelStorageThroughputTestDlg.h"
#include "ui/rkDesktopLook.h"

CKorvelStorageThroughputTestApp::CKorvelStorageThroughputTestApp(int& argc, char** argv) : application_(argc, argv)
{
    QApplication::setApplicationName(QStringLiteral("Korvel Storage Throughput Test"));
}

bool CKorvelStorageThroughputTestApp::initInstance()
{
    rkApplyDesktopLook();
    // The main window's modal run is the program's only event loop; the plan ends with it.
    CKorvelStorageThroughputTestDlg mainWindow;
    mainWindow.exec();
    return false;
}
