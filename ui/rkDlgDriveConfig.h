#pragma once

#include <QString>
#include <cstdint>

#include "drives/rkDriveConfig.h"
#include "ui/rkDialogTemplate.h"

class CKorvelStorageThroughputTestDlg;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// "Drive Configuration": adds a drive to the plan or edits one. Works on a private copy and
// writes the target slot only when the configuration is accepted, so a cancel leaves it as it was.
class rkDlgDriveConfig : public rkTemplateDialog {
public:
    static constexpr int kIdDrive = 1005;
    static constexpr int kIdCameraCount = 1006;
    static constexpr int kIdBitrate = 1007;
    static constexpr int kIdIgnore = 1008;
    static constexpr int kIdBitrateRange = 1009;
    static constexpr int kIdCameraRange = 1010;

    // The owner window, which also parents the dialog, answers whether a drive is configured already.
    rkDlgDriveConfig(rkDriveConfig* targetConfig, CKorvelStorageThroughputTestDlg* ownerWindow, bool editMode);

protected:
    void onCommand(int id) override;

private:
    void onAccept();
    void onCancelRequest();
    bool takeNumbers();
    bool isDuplicate() const;
    void transferToControls();

    rkDriveConfig* targetConfig_;
    CKorvelStorageThroughputTestDlg* ownerWindow_;
    rkDriveConfig workingConfig_;
    bool editMode_;
    QComboBox* driveCombo_;
    QLineEdit* cameraCountEdit_;
    QLineEdit* bitrateEdit_;
    QCheckBox* ignoreCheck_;
    std::uint32_t cameraCountValue_ = rkDriveConfig::kDefaultCameras;
    std::uint32_t bitrateValue_ = rkDriveConfig::kDefaultBitrateKbps;
    bool ignoreValue_ = false;
    QString cameraRangeText_;
    QString bitrateRangeText_;
};
