#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkDialogOpener.h"
#include "drives/rkTestPlan.h"
#include "ui/rkQtDialogView.h"

class QAction;
class rkLogicMainWindow;

// The program's main window in Qt: the view of rkLogicMainWindow, and the opener of the dialogs it
// asks for, each with this window as its owner.
class CKorvelStorageThroughputTestDlg : public rkQtDialogView, private rkDialogOpener {
public:
    static constexpr int kIdAddDrive = rkIds::mainWindow::kAddDrive;
    static constexpr int kIdRemoveDrive = rkIds::mainWindow::kRemoveDrive;
    static constexpr int kIdEditDrive = rkIds::mainWindow::kEditDrive;
    static constexpr int kIdConfigList = rkIds::mainWindow::kConfigList;
    static constexpr int kIdStartThroughputTest = rkIds::mainWindow::kStartThroughputTest;
    static constexpr int kIdStartFileCopyTest = rkIds::mainWindow::kStartFileCopyTest;
    static constexpr int kIdDeleteAllTestData = rkIds::mainWindow::kDeleteAllTestData;
    static constexpr int kIdDurationList = rkIds::mainWindow::kDurationList;
    static constexpr int kIdModeList = rkIds::mainWindow::kModeList;
    static constexpr int kIdSourceList = rkIds::mainWindow::kSourceList;
    static constexpr int kIdDestinationList = rkIds::mainWindow::kDestinationList;
    static constexpr int kIdFileSize = rkIds::mainWindow::kFileSize;
    // The window-menu command that opens the About box.
    static constexpr int kIdmAboutBox = rkIds::resource::kAboutMenuCommand;

    explicit CKorvelStorageThroughputTestDlg(QWidget* parent = nullptr);

    // Asked by the drive configuration dialog before it stores a drive.
    bool driveConfigExists(const std::string& name) const { return plan().driveConfigExists(name); }
    const rkTestPlan& plan() const;
    // The window's "&About..." entry.
    QAction* aboutAction() const { return aboutAction_; }

private:
    void setUpContextMenu();

    bool runDriveConfig(rkDriveConfig* targetConfig, bool editMode) override;
    bool runValidation(const rkTestSettings& settings, std::shared_ptr<rkDriveLocks> locks,
                       rkValidationFigures& figures) override;
    void runTestResult(const rkTestSettings& settings, const rkValidationFigures& figures) override;
    void runRecordingCheck(const rkTestSettings& settings, const rkValidationFigures& figures) override;
    void runFileCopy(const std::string& sourceDrive, const std::string& destinationDrive,
                     std::uint32_t fileSizeMB) override;
    void runAbout() override;

    rkLogicMainWindow* main_ = nullptr;
    QAction* aboutAction_ = nullptr;
};
