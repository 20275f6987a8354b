#include "ui/rkDlgDriveConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "engine/rkUtilsFormat.h"
#include "platform/rkPlatformPath.h"
#include "ui/CKorvelStorageThroughputTestDlg.h"
#include "ui/rkDataExchange.h"
#include "ui/rkDigitsOnly.h"
#include "ui/rkDriveLists.h"
#include "ui/rkMessageBox.h"

namespace {

constexpr const char* kRangeFormat = "(%d to %d)";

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
    : rkTemplateDialog(kDriveConfigTemplate, ownerWindow),
      targetConfig_(targetConfig),
      ownerWindow_(ownerWindow),
      editMode_(editMode),
      driveCombo_(control<QComboBox>(kIdDrive)),
      cameraCountEdit_(control<QLineEdit>(kIdCameraCount)),
      bitrateEdit_(control<QLineEdit>(kIdBitrate)),
      ignoreCheck_(control<QCheckBox>(kIdIgnore))
{
    if (targetConfig_) workingConfig_ = *targetConfig_;
    rkMakeDigitsOnly(cameraCountEdit_);
    rkMakeDigitsOnly(bitrateEdit_);

    cameraRangeText_ = QString::fromStdString(rkFormat(kRangeFormat, rkDriveConfig::kMinCameras, rkDriveConfig::kMaxCameras));
    bitrateRangeText_ = QString::fromStdString(rkFormat(kRangeFormat, rkDriveConfig::kMinBitrateKbps, rkDriveConfig::kMaxBitrateKbps));
    // A mount point inside another drive's test folder, or holding one in its own, is never offered:
    // testing both would remove the inner drive's files with the outer one's old data.
    fillDriveCombo(driveCombo_, [this](const std::string& root) {
        return !ownerWindow_ || !ownerWindow_->plan().nestsWithConfiguredDrive(root, targetConfig_);
    });
    if (editMode_) {
        control<QPushButton>(kIdOk)->setText(QStringLiteral("Save"));
        // The stored root itself, never one that merely begins like it or differs only in letter
        // case where names are case-sensitive; a drive no longer listed keeps the first drive.
        const std::string stored = workingConfig_.driveNameText();
        for (int i = 0; i < driveCombo_->count(); ++i) {
            if (rkPlatformPath::sameRoot(driveCombo_->itemText(i).toStdString(), stored)) {
                driveCombo_->setCurrentIndex(i);
                break;
            }
        }
        cameraCountValue_ = workingConfig_.cameraCount();
        bitrateValue_ = workingConfig_.bitrateKbps;
        ignoreValue_ = workingConfig_.ignored == 1;
    }
    transferToControls();
}

void rkDlgDriveConfig::onCommand(int id)
{
    if (id == kIdOk) onAccept();
    if (id == kIdCancel) onCancelRequest();
}

void rkDlgDriveConfig::transferToControls()
{
    rkDataExchange::put(cameraCountEdit_, cameraCountValue_);
    rkDataExchange::put(bitrateEdit_, bitrateValue_);
    ignoreCheck_->setChecked(ignoreValue_);
    control<QLabel>(kIdCameraRange)->setText(cameraRangeText_);
    control<QLabel>(kIdBitrateRange)->setText(bitrateRangeText_);
}

bool rkDlgDriveConfig::takeNumbers()
{
    // Both fields are checked for a number before either is checked for its range, and only the
    // first failure is reported.
    constexpr std::uint32_t kAny = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t cameras = cameraCountValue_;
    std::uint32_t bitrate = bitrateValue_;
    if (!rkDataExchange::get(cameraCountEdit_, cameras, 0, kAny, this)) return false;
    if (!rkDataExchange::get(bitrateEdit_, bitrate, 0, kAny, this)) return false;
    if (!rkDataExchange::get(cameraCountEdit_, cameras, rkDriveConfig::kMinCameras, rkDriveConfig::kMaxCameras, this)) return false;
    if (!rkDataExchange::get(bitrateEdit_, bitrate, rkDriveConfig::kMinBitrateKbps, rkDriveConfig::kMaxBitrateKbps, this)) return false;
    cameraCountValue_ = cameras;
    bitrateValue_ = bitrate;
    ignoreValue_ = ignoreCheck_->isChecked();
    return true;
}

bool rkDlgDriveConfig::isDuplicate() const
{
    const std::string drive = workingConfig_.driveNameText();
    // Keeping the drive of the configuration being edited is always allowed.
    if (editMode_ && targetConfig_ && rkPlatformPath::sameRoot(drive, targetConfig_->driveNameText())) return false;
    return ownerWindow_ && ownerWindow_->driveConfigExists(drive);
}

void rkDlgDriveConfig::onAccept()
{
    if (!takeNumbers()) return;
    QString drive;
    if (!comboSelectionText(driveCombo_, &drive)) {
        showNoDriveMessage(this);
        return;
    }
    workingConfig_.applySettings(drive.toStdString(), cameraCountValue_, bitrateValue_, ignoreValue_);
    if (isDuplicate()) {
        rkMessageBox(this, QStringLiteral("The drive configuration already exists. Please select another drive"),
                     QStringLiteral("Validation Error"));
        return;
    }
    if (targetConfig_) *targetConfig_ = workingConfig_;
    endDialog(QDialog::Accepted);
}

void rkDlgDriveConfig::onCancelRequest()
{
    const QString question =
        editMode_ ? QStringLiteral("All the changes done to the drive configuration will be lost. Do you want to proceed?")
                  : QStringLiteral("Do you want to cancel adding new drive configuration?");
    if (rkMessageBox(this, question, QStringLiteral("Confirmation"), rkMessageButtons::yesNo) == rkAnswerYes)
        endDialog(QDialog::Rejected);
}
