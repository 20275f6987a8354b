#include "ui/rkDlgTestValidation.h"

#include "dialogs/rkLogicValidation.h"
#include "ui/rkGuiPoster.h"

const rkDialogTemplate& rkDlgTestValidation::dialogTemplate()
{
    using K = rkControlKind;
    static const rkDialogTemplate t{
        130,
        "Validating Drives For Test",
        316,
        239,
        {
            {1012, K::staticText, "Validating selected drives for the test. Please wait...", 17, 17, 262, 12, Qt::AlignLeft | Qt::AlignTop},
            {1018, K::staticText, "Deleting data from previous tests", 27, 38, 262, 11},
            {1019, K::staticText, "Processing", 37, 49, 262, 11},
            {1011, K::staticText, "Checking available storage space", 27, 77, 262, 11},
            {1015, K::staticText, "Processing", 37, 88, 262, 11},
            {1017, K::staticText, "Info", 37, 98, 262, 11},
            {1013, K::staticText, "Writing dummy data for read test", 27, 117, 262, 11},
            {1016, K::staticText, "Processing", 37, 128, 262, 11},
            {1014, K::staticText, "Finishing", 29, 160, 262, 11},
            {kIdCancel, K::pushButton, "Abort", 134, 210, 50, 14},
        }};
    return t;
}

rkDlgTestValidation::rkDlgTestValidation(rkDriveConfig* configs, std::uint32_t configCount, std::uint32_t minutes,
                                         std::int32_t mode, QWidget* parent, rkValidationPauses pauses,
                                         std::shared_ptr<rkDriveLocks> locks)
    : rkTemplateDialog(dialogTemplate(), parent)
{
    auto logic = std::make_unique<rkLogicValidation>(*this, rkGuiPoster(), configs, configCount, minutes, mode, pauses,
                                                     std::move(locks));
    validation_ = logic.get();
    setLogic(std::move(logic));
}

bool rkDlgTestValidation::isWorkerRunning() const
{
    return validation_->isWorkerRunning();
}
