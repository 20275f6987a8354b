#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "dialogs/rkDialogTables.h"
#include "win32/rkWin32DialogView.h"
#include "win32/rkWin32Program.h"

namespace {

// What the program says on the debug channel, caught as a debugger would catch it: the exception
// by which OutputDebugString hands its text over.
std::string debugLines;

LONG CALLBACK catchDebugText(EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    if (record.ExceptionCode == DBG_PRINTEXCEPTION_C && record.NumberParameters >= 2)
        debugLines += reinterpret_cast<const char*>(record.ExceptionInformation[1]);
    return EXCEPTION_CONTINUE_SEARCH;
}

// A main window that goes while it is being made, as one whose controls cannot be created does.
class VanishingWindow : public rkWin32DialogView {
public:
    VanishingWindow() : rkWin32DialogView(rkDialogTables::mainWindow()) {}

protected:
    void onCreated() override { DestroyWindow(window()); }
};

// A main window the user closes at once.
class ClosedWindow : public rkWin32DialogView {
public:
    ClosedWindow() : rkWin32DialogView(rkDialogTables::mainWindow()) {}

protected:
    void onCreated() override { PostMessageW(window(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }
};

}  // namespace

TEST(rkWin32Program, AMainWindowThatCannotBeCreatedEndsTheProgramWithOneAndADebugLine)
{
    const PVOID handler = AddVectoredExceptionHandler(1, catchDebugText);
    debugLines.clear();
    VanishingWindow window;
    EXPECT_EQ(rkWin32RunProgram(window), 1);
    EXPECT_TRUE(window.failedToRun());
    EXPECT_NE(debugLines.find("korvel-stt-gui: unable to create the main window"), std::string::npos) << debugLines;
    RemoveVectoredExceptionHandler(handler);
}

TEST(rkWin32Program, AMainWindowTheUserClosesEndsTheProgramWithZero)
{
    ClosedWindow window;
    EXPECT_EQ(rkWin32RunProgram(window), 0);
    EXPECT_FALSE(window.failedToRun());
}
