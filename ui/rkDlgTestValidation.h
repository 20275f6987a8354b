#pragma once

#include <memory>

#include "dialogs/rkDialogOpener.h"
#include "drives/rkValidationWorker.h"
#include "ui/rkQtDialogView.h"

class rkLogicValidation;

// "Validating Drives For Test" in Qt: the view of rkLogicValidation, which runs the validation
// worker. The modal run ends with QDialog::Accepted only after the worker's successful finish report.
class rkDlgTestValidation : public rkQtDialogView {
public:
    // The worker locks the drives into `locks`; the caller keeps them until its test has ended.
    explicit rkDlgTestValidation(const rkTestSettings& settings, QWidget* parent = nullptr,
                                 rkValidationPauses pauses = {}, std::shared_ptr<rkDriveLocks> locks = nullptr,
                                 rkValidationFigures* figures = nullptr);

    static const rkDialogTemplate& dialogTemplate();

    // The worker has been started and has not ended yet.
    bool isWorkerRunning() const;

private:
    rkLogicValidation* validation_;
};
