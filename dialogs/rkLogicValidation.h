#pragma once

#include <chrono>
#include <memory>

#include "dialogs/rkDialogOpener.h"
#include "dialogs/rkLogicWorkerDialog.h"
#include "drives/rkValidationLines.h"
#include "drives/rkValidationWorker.h"

// "Validating Drives For Test": runs the validation worker and shows its stages. The modal run
// ends with OK only after the worker's successful finish report.
class rkLogicValidation : public rkLogicWorkerDialog<rkValidationWorker, rkValidationLines> {
public:
    // The worker locks the drives into `locks`; the caller keeps them until its test has ended.
    // `figures`, where given, receives each drive's free and needed space as the worker checks it.
    rkLogicValidation(rkDialogView& view, rkWorkerChannel::Poster poster, const rkTestSettings& settings,
                      rkValidationPauses pauses = {}, std::shared_ptr<rkDriveLocks> locks = nullptr,
                      rkValidationFigures* figures = nullptr);

    // A worker that has finished is left to its last pause, so the test opens at once.
    ~rkLogicValidation() override;

    void onShown() override;
    void onCommand(int id) override;
    void onTimer(int id) override;

    // A worker silent for this long is held by a drive that does not answer.
    static constexpr std::chrono::milliseconds kStallTimeout{5000};

protected:
    void onReport(int code) override;

private:
    // The abort question is open; a finish report then waits for its answer.
    rkValidationFigures* figures_;
    bool askingToAbort_ = false;
    bool succeeded_ = false;
    bool finishedWhileAsking_ = false;
    // The worker was given up for a drive that does not answer; its later reports change nothing.
    bool stalled_ = false;
};
