#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/rkDialogOpener.h"
#include "win32/rkWin32DialogView.h"

class rkLogicMainWindow;
class rkTestPlan;

// The program's main window as a native dialog: the view of rkLogicMainWindow and the opener of
// the dialogs it asks for, each run modally with this window as its owner. The About box is in
// the window menu and in the window's context menu.
class rkWin32MainWindow : public rkWin32DialogView, private rkDialogOpener {
public:
    rkWin32MainWindow();

    const rkTestPlan& plan() const;

protected:
    void onCreated() override;
    bool onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void showContextMenu(LPARAM at);
    bool runDriveConfig(rkDriveConfig* targetConfig, bool editMode) override;
    bool runValidation(const rkTestSettings& settings, std::shared_ptr<rkDriveLocks> locks,
                       rkValidationFigures& figures) override;
    void runTestResult(const rkTestSettings& settings, const rkValidationFigures& figures) override;
    void runRecordingCheck(const rkTestSettings& settings, const rkValidationFigures& figures) override;
    void runFileCopy(const std::string& sourceDrive, const std::string& destinationDrive,
                     std::uint32_t fileSizeMB) override;
    void runAbout() override;

    rkLogicMainWindow* main_;
    std::wstring aboutText_;
};
