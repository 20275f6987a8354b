#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "drives/rkTestPlan.h"
#include "runs/rkFileCopyWorker.h"
#include "ui/rkDialogTemplate.h"

class QAction;
class QComboBox;
class QLineEdit;
class QTreeWidget;

// The program's main window: the test plan with its list, and the two tests it starts.
class CKorvelStorageThroughputTestDlg : public rkTemplateDialog {
public:
    static constexpr int kIdAddDrive = 1000;
    static constexpr int kIdRemoveDrive = 1001;
    static constexpr int kIdEditDrive = 1002;
    static constexpr int kIdConfigList = 1003;
    static constexpr int kIdStartThroughputTest = 1004;
    static constexpr int kIdStartFileCopyTest = 1005;
    static constexpr int kIdDeleteAllTestData = 1006;
    static constexpr int kIdDurationList = 1010;
    static constexpr int kIdModeList = 1011;
    static constexpr int kIdSourceList = 1012;
    static constexpr int kIdDestinationList = 1013;
    static constexpr int kIdFileSize = 1015;
    // The window-menu command that opens the About box.
    static constexpr int kIdmAboutBox = 16;

    explicit CKorvelStorageThroughputTestDlg(QWidget* parent = nullptr);

    // Asked by the drive configuration dialog before it stores a drive.
    bool driveConfigExists(const std::string& name) const { return plan_.driveConfigExists(name); }
    const rkTestPlan& plan() const { return plan_; }
    // The window's "&About..." entry.
    QAction* aboutAction() const { return aboutAction_; }

protected:
    void onCommand(int id) override;

private:
    void setUpConfigList();
    void setUpChoiceLists();
    void onSystemCommand(int command);
    void requestContextMenu();
    bool readControls();
    void writeControls();
    void refreshConfigList();
    int firstSelectedRow() const;
    std::optional<std::uint32_t> slotOfRow(int row) const;

    void addDriveConfig();
    void removeDriveConfig();
    void editDriveConfig();
    void startThroughputTest();
    void startFileCopyTest();
    void confirmClose();

    rkTestPlan plan_;
    std::uint32_t fileSizeMB_ = rkFileCopyWorker::kDefaultFileSizeMB;
    QTreeWidget* list_;
    QComboBox* durationList_;
    QComboBox* modeList_;
    QComboBox* sourceList_;
    QComboBox* destinationList_;
    QLineEdit* fileSizeEdit_;
    QAction* aboutAction_ = nullptr;
};
