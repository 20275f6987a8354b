/*
 * Builds the validation dialog from its table and gives the base class the logic that runs it,
 * keeping a plain pointer to ask about the worker.
 */
#include "ui/rkDlgTestValidation.h"

#include "dialogs/rkLogicValidation.h"
#include "ui/rkGuiPoster.h"

const rkDialogTemplate& rkDlgTestValidation::dialogTemplate()
{
    return rkDialogTables::validation();
}

rkDlgTestValidation::rkDlgTestValidation(const rkTestSettings& settings, QWidget* parent, rkValidationPauses pauses,
                                         std::shared_ptr<rkDriveLocks> locks, rkValidationFigures* figures)
    : rkQtDialogView(dialogTemplate(), parent)
{
    auto logic = std::make_unique<rkLogicValidation>(*this, rkGuiPoster(), settings, pauses, std::move(locks), figures);
    // Set before setLogic, which takes ownership and calls the logic's onInit at once.
    validation_ = logic.get();
    setLogic(std::move(logic));
}

bool rkDlgTestValidation::isWorkerRunning() const
{
    return validation_->isWorkerRunning();
}
