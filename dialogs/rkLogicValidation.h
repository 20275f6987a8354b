#pragma once

#include <chrono>
#include <memory>

#include "dialogs/rkDialogOpener.h"
#include "dialogs/rkLogicWorkerDialog.h"
#include "dialogs/rkValidationFollowUp.h"
#include "drives/rkValidationLines.h"
#include "drives/rkValidationWorker.h"
#include "runs/rkPreRunReceiver.h"
#include "runs/rkPreRunRules.h"
#include "runs/rkPreRunValidation.h"

// "Validating Drives For Test": runs the validation worker and shows its stages, then fills the
// drives as the main window asked and reads each drive's disk health. The modal run ends with OK
// only after the worker's successful finish report and both steps after it went well.
class rkLogicValidation : public rkLogicWorkerDialog<rkValidationWorker, rkValidationLines>, private rkPreRunReceiver {
public:
    // The worker locks the drives into `locks`; the caller keeps them until its test has ended.
    // `figures`, where given, holds how full the drives are to be made and receives each drive's
    // free and needed space as the worker checks it, how full the fill made it and its health.
    // `smartctl` reads the disks' health (tests put fixtures in its place).
    rkLogicValidation(rkDialogView& view, rkWorkerChannel::Poster poster, const rkTestSettings& settings,
                      rkValidationPauses pauses = {}, std::shared_ptr<rkDriveLocks> locks = nullptr,
                      rkValidationFigures* figures = nullptr,
                      rkSmartctlCall smartctl = rkDriveHealthReader::systemSmartctl());

    // A worker that has finished is left to its last pause, so the test opens at once.
    ~rkLogicValidation() override;

    void onInit() override;
    void onShown() override;
    void onEnded() override;
    void onCommand(int id) override;
    void onTimer(int id) override;

    // A worker silent for this long is held by a drive that does not answer.
    static constexpr std::chrono::milliseconds kStallTimeout = rkPreRunRules::kStallTimeout;

protected:
    void onReport(int code) override;

private:
    // What the watch tells the dialog: the lines it shows and the figures it keeps.
    void line(const std::string& text) override;
    void progress(const rkValidationLines& before, const rkValidationLines& after) override;
    void spaceChecked(const std::string& drive, double availableMB, double requiredMB) override;
    void stall(const rkPreRunFailure& failure) override;

    void startFollowUp();
    void onFollowUp(int code);
    void showFollowUpLines();
    void finish();

    rkValidationFigures* figures_;
    rkTestSettings settings_;
    rkSmartctlCall smartctl_;
    rkWorkerChannel::Poster poster_;
    // The fill and the health read, once the worker has finished.
    std::unique_ptr<rkValidationFollowUp> followUp_;
    std::shared_ptr<rkWorkerChannel> followUpChannel_;
    bool followUpFailed_ = false;
    // Reads the worker's reports and watches it for a drive that does not answer.
    rkPreRunValidationWatch watch_;
    // The abort question is open; a finish report then waits for its answer.
    bool askingToAbort_ = false;
    bool finishedWhileAsking_ = false;
};
