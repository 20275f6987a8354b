#pragma once

#include "dialogs/rkControlIds.h"
#include "drives/rkDriveConfig.h"
#include "ui/rkQtDialogView.h"

class CKorvelStorageThroughputTestDlg;

// "Drive Configuration" in Qt: the view of rkLogicDriveConfig, which adds a drive to the plan or
// edits one.
class rkDlgDriveConfig : public rkQtDialogView {
public:
    static constexpr int kIdDrive = rkIds::driveConfig::kDrive;
    static constexpr int kIdCameraCount = rkIds::driveConfig::kCameraCount;
    static constexpr int kIdBitrate = rkIds::driveConfig::kBitrate;
    static constexpr int kIdIgnore = rkIds::driveConfig::kIgnore;
    static constexpr int kIdBitrateRange = rkIds::driveConfig::kBitrateRange;
    static constexpr int kIdCameraRange = rkIds::driveConfig::kCameraRange;

    // The owner window, which also parents the dialog, answers whether a drive is configured already.
    rkDlgDriveConfig(rkDriveConfig* targetConfig, CKorvelStorageThroughputTestDlg* ownerWindow, bool editMode);
};
