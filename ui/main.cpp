/*
 * Runs the main window to its close, then exits with 0.
 */
#include "ui/CKorvelStorageThroughputTestApp.h"

int main(int argc, char** argv)
{
    CKorvelStorageThroughputTestApp application(argc, argv);
    application.initInstance();
    return 0;
}
