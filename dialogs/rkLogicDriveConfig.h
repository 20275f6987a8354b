#pragma once

#include <cstdint>

#include "dialogs/rkChoiceList.h"
#include "dialogs/rkLogicDialog.h"
#include "drives/rkDriveConfig.h"

class rkTestPlan;

// "Drive Configuration": adds a drive to the plan or edits one. Works on a private copy and
// writes the target slot only when the configuration is accepted, so a cancel leaves it as it was.
class rkLogicDriveConfig : public rkLogicDialog {
public:
    // The plan, when given, answers whether a drive is configured already and which drives nest
    // with a configured one.
    rkLogicDriveConfig(rkDialogView& view, rkDriveConfig* targetConfig, const rkTestPlan* plan, bool editMode);

    void onInit() override;
    void onCommand(int id) override;

private:
    void onAccept();
    void onCancelRequest();
    bool takeNumbers();
    bool takeRetention(std::uint32_t& days);
    bool isDuplicate() const;
    void transferToControls();

    rkDriveConfig* targetConfig_;
    const rkTestPlan* plan_;
    rkDriveConfig workingConfig_;
    bool editMode_;
    rkChoiceList drives_;
    std::uint32_t cameraCountValue_ = rkDriveConfig::kDefaultCameras;
    std::uint32_t bitrateValue_ = rkDriveConfig::kDefaultBitrateKbps;
    bool ignoreValue_ = false;
    // 0: no retention asked, shown as an empty field.
    std::uint32_t retentionDays_ = 0;
    std::string cameraRangeText_;
    std::string bitrateRangeText_;
    std::string retentionRangeText_;
};
