#pragma once

#include <cstdint>
#include <memory>

#include "drives/rkValidationLines.h"
#include "drives/rkValidationWorker.h"
#include "ui/rkDialogTemplate.h"

class rkDriveConfig;
class rkWorkerChannel;

// "Validating Drives For Test": runs the validation worker and shows its stages. The modal run
// ends with QDialog::Accepted only after the worker's successful finish report.
class rkDlgTestValidation : public rkTemplateDialog {
public:
    rkDlgTestValidation(rkDriveConfig* configs, std::uint32_t configCount, std::uint32_t minutes, std::int32_t mode,
                        QWidget* parent = nullptr, rkValidationPauses pauses = {});
    // Stops a worker that still runs; it may take up to 5 s for a worker busy in a step.
    ~rkDlgTestValidation() override;

    static const rkDialogTemplate& dialogTemplate();

    // The worker has been started and has not ended yet.
    bool isWorkerRunning() const { return worker_.isRunning(); }

protected:
    void showEvent(QShowEvent* event) override;
    void onCommand(int id) override;

private:
    void onReport(int code);
    void transferTexts();

    rkValidationWorker worker_;
    std::shared_ptr<rkWorkerChannel> channel_;
    rkValidationLines lines_;
    bool workerStarted_ = false;
    // The abort question is open; a finish report then waits for its answer.
    bool askingToAbort_ = false;
    bool finishedWhileAsking_ = false;
};
