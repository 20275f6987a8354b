#include "dialogs/rkLogicDriveConfig.h"

#include <limits>
#include <optional>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkDataExchange.h"
#include "dialogs/rkDriveChoices.h"
#include "drives/rkNestedDrives.h"
#include "drives/rkRetentionFigures.h"
#include "drives/rkTestPlan.h"
#include "common/rkUtilsFormat.h"
#include "platform/rkPlatformPath.h"

namespace {

namespace ids = rkIds::driveConfig;

constexpr const char* kRangeFormat = "(%d to %d)";

}  // namespace

rkLogicDriveConfig::rkLogicDriveConfig(rkDialogView& view, rkDriveConfig* targetConfig, const rkTestPlan* plan,
                                       bool editMode)
    : rkLogicDialog(view), targetConfig_(targetConfig), plan_(plan), editMode_(editMode), drives_(ids::kDrive)
{
    if (targetConfig_) workingConfig_ = *targetConfig_;
}

void rkLogicDriveConfig::onInit()
{
    cameraRangeText_ = rkFormat(kRangeFormat, rkDriveConfig::kMinCameras, rkDriveConfig::kMaxCameras);
    bitrateRangeText_ = rkFormat(kRangeFormat, rkDriveConfig::kMinBitrateKbps, rkDriveConfig::kMaxBitrateKbps);
    retentionRangeText_ = rkFormat("(%d to %d, optional)", static_cast<int>(rkRetentionFigures::kMinDays),
                                   static_cast<int>(rkRetentionFigures::kMaxDays));
    // A mount point inside another drive's test folder, or holding one in its own, is never offered:
    // testing both would remove the inner drive's files with the outer one's old data.
    const std::optional<rkNestedDrives> configured =
        plan_ ? std::optional<rkNestedDrives>(plan_->configuredDrives(targetConfig_)) : std::nullopt;
    drives_.fill(view(), rkOfferedDriveRoots([&configured](const std::string& root) {
                     return !configured || !configured->nestsWith(root);
                 }));
    if (editMode_) {
        view().setText(rkIds::kOk, "Save");
        // The stored root itself, never one that merely begins like it or differs only in letter
        // case where names are case-sensitive; a drive no longer listed keeps the first drive.
        const std::string stored = workingConfig_.driveNameText();
        const auto& items = drives_.items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (rkPlatformPath::sameRoot(items[i], stored)) {
                drives_.select(view(), static_cast<int>(i));
                break;
            }
        }
        cameraCountValue_ = workingConfig_.cameraCount();
        bitrateValue_ = workingConfig_.bitrateKbps();
        ignoreValue_ = workingConfig_.isIgnored();
        retentionDays_ = workingConfig_.retentionDays();
    }
    transferToControls();
}

void rkLogicDriveConfig::onCommand(int id)
{
    if (id == rkIds::kOk) onAccept();
    if (id == rkIds::kCancel) onCancelRequest();
}

void rkLogicDriveConfig::transferToControls()
{
    rkDataExchange::put(view(), ids::kCameraCount, cameraCountValue_);
    rkDataExchange::put(view(), ids::kBitrate, bitrateValue_);
    view().setChecked(ids::kIgnore, ignoreValue_);
    view().setText(ids::kRetention, retentionDays_ ? std::to_string(retentionDays_) : std::string());
    view().setText(ids::kCameraRange, cameraRangeText_);
    view().setText(ids::kBitrateRange, bitrateRangeText_);
    view().setText(ids::kRetentionRange, retentionRangeText_);
}

bool rkLogicDriveConfig::takeNumbers()
{
    // Both fields are checked for a number before either is checked for its range, and only the
    // first failure is reported.
    constexpr std::uint32_t kAny = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t cameras = cameraCountValue_;
    std::uint32_t bitrate = bitrateValue_;
    if (!rkDataExchange::get(view(), ids::kCameraCount, cameras, 0, kAny)) return false;
    if (!rkDataExchange::get(view(), ids::kBitrate, bitrate, 0, kAny)) return false;
    if (!rkDataExchange::get(view(), ids::kCameraCount, cameras, rkDriveConfig::kMinCameras,
                             rkDriveConfig::kMaxCameras))
        return false;
    if (!rkDataExchange::get(view(), ids::kBitrate, bitrate, rkDriveConfig::kMinBitrateKbps,
                             rkDriveConfig::kMaxBitrateKbps))
        return false;
    std::uint32_t days = retentionDays_;
    if (!takeRetention(days)) return false;
    cameraCountValue_ = cameras;
    bitrateValue_ = bitrate;
    ignoreValue_ = view().isChecked(ids::kIgnore);
    retentionDays_ = days;
    return true;
}

bool rkLogicDriveConfig::takeRetention(std::uint32_t& days)
{
    // An empty field (blanks only) asks for no retention; anything else is a number of days.
    if (view().text(ids::kRetention).find_first_not_of(" \t") == std::string::npos) {
        days = 0;
        return true;
    }
    return rkDataExchange::get(view(), ids::kRetention, days, rkRetentionFigures::kMinDays,
                               rkRetentionFigures::kMaxDays);
}

bool rkLogicDriveConfig::isDuplicate() const
{
    const std::string drive = workingConfig_.driveNameText();
    // Keeping the drive of the configuration being edited is always allowed.
    if (editMode_ && targetConfig_ && rkPlatformPath::sameRoot(drive, targetConfig_->driveNameText())) return false;
    return plan_ && plan_->driveConfigExists(drive);
}

void rkLogicDriveConfig::onAccept()
{
    if (!takeNumbers()) return;
    const auto drive = drives_.chosen(view());
    if (!drive) {
        view().ask(rkNoDriveNotice());
        return;
    }
    workingConfig_.applySettings(*drive, cameraCountValue_, bitrateValue_, ignoreValue_);
    workingConfig_.setRetentionDays(retentionDays_);
    if (isDuplicate()) {
        view().ask({"The drive configuration already exists. Please select another drive", "Validation Error"});
        return;
    }
    if (targetConfig_) *targetConfig_ = workingConfig_;
    view().close(rkDialogResult::ok);
}

void rkLogicDriveConfig::onCancelRequest()
{
    const char* question = editMode_
                               ? "All the changes done to the drive configuration will be lost. Do you want to proceed?"
                               : "Do you want to cancel adding new drive configuration?";
    if (view().ask({question, "Confirmation", rkQuestionButtons::yesNo}) == rkAnswer::yes)
        view().close(rkDialogResult::cancel);
}
