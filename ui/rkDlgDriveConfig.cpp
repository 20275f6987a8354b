#include "ui/rkDlgDriveConfig.h"

#include <QLineEdit>

#include "dialogs/rkLogicDriveConfig.h"
#include "ui/CKorvelStorageThroughputTestDlg.h"
#include "ui/rkDigitsOnly.h"

namespace {

const rkDialogTemplate kDriveConfigTemplate{
    129,
    "Drive Configuration",
    316,
    158,
    {
        {-1, rkControlKind::staticText, "Drive Name:", 23, 20, 69, 12},
        {rkDlgDriveConfig::kIdDrive, rkControlKind::dropDownList, nullptr, 119, 20, 83, 12},
        {-1, rkControlKind::staticText, "Number of Cameras Recorded on This Drive:", 23, 38, 83, 18},
        {rkDlgDriveConfig::kIdCameraCount, rkControlKind::edit, nullptr, 119, 40, 63, 14},
        {rkDlgDriveConfig::kIdCameraRange, rkControlKind::staticText, "", 187, 41, 72, 12},
        {-1, rkControlKind::staticText, "Average Video Stream Bitrate:", 23, 58, 83, 18},
        {rkDlgDriveConfig::kIdBitrate, rkControlKind::edit, nullptr, 119, 60, 63, 14},
        {-1, rkControlKind::staticText, "kbps", 184, 61, 23, 12},
        {rkDlgDriveConfig::kIdBitrateRange, rkControlKind::staticText, "", 204, 61, 72, 12},
        {rkDlgDriveConfig::kIdIgnore, rkControlKind::checkBox, "Ignore Drive During Tests", 23, 91, 118, 12},
        {rkTemplateDialog::kIdOk, rkControlKind::defaultPushButton, "Add", 91, 129, 50, 14},
        {rkTemplateDialog::kIdCancel, rkControlKind::pushButton, "Cancel", 173, 129, 50, 14},
    },
};

}  // namespace

rkDlgDriveConfig::rkDlgDriveConfig(rkDriveConfig* targetConfig, CKorvelStorageThroughputTestDlg* ownerWindow,
                                   bool editMode)
    : rkTemplateDialog(kDriveConfigTemplate, ownerWindow)
{
    rkMakeDigitsOnly(control<QLineEdit>(kIdCameraCount));
    rkMakeDigitsOnly(control<QLineEdit>(kIdBitrate));
    setLogic(std::make_unique<rkLogicDriveConfig>(*this, targetConfig, ownerWindow ? &ownerWindow->plan() : nullptr,
                                                  editMode));
}
