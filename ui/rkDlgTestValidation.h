#pragma once

#include <cstdint>

#include "drives/rkValidationLines.h"
#include "drives/rkValidationWorker.h"
#include "ui/rkWorkerDialog.h"

class rkDriveConfig;

// "Validating Drives For Test": runs the validation worker and shows its stages. The modal run
// ends with QDialog::Accepted only after the worker's successful finish report.
class rkDlgTestValidation : public rkWorkerDialog<rkValidationWorker, rkValidationLines> {
public:
    // The worker locks the drives into `locks`; the caller keeps them until its test has ended.
    rkDlgTestValidation(rkDriveConfig* configs, std::uint32_t configCount, std::uint32_t minutes, std::int32_t mode,
                        QWidget* parent = nullptr, rkValidationPauses pauses = {},
                        std::shared_ptr<rkDriveLocks> locks = nullptr);

    static const rkDialogTemplate& dialogTemplate();

protected:
    void onCommand(int id) override;
    void onReport(int code) override;

private:
    // The abort question is open; a finish report then waits for its answer.
    bool askingToAbort_ = false;
    bool finishedWhileAsking_ = false;
};
