#include "platform/rkPlatformInterrupt.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<int> interrupted{0};

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            interrupted.fetch_add(1);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // The process ends as soon as this returns; the wait gives the test the few seconds the
            // system allows to stop its drives and write its report, and ends with the process.
            interrupted.fetch_add(1);
            ::Sleep(4500);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

namespace rkPlatformInterrupt {

// Windows reports a write to a closed pipe as a failed write already.
void ignoreBrokenPipes()
{}

void installStopRequests()
{
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool stopRequested()
{
    return interrupted.load() > 0;
}

int stopRequestCount()
{
    return interrupted.load();
}

}  // namespace rkPlatformInterrupt
