#include "dialogs/rkLogicValidation.h"

#include "dialogs/rkControlIds.h"

namespace {

namespace ids = rkIds::validation;

// The control of each line, in the order of rkValidationLines::Line.
constexpr std::array<int, rkValidationLines::count> kLineControls = {
    ids::kHeader, ids::kRemovalTitle,  ids::kRemovalDetail,  ids::kSpaceTitle, ids::kSpaceDetail,
    ids::kInfo,   ids::kReadDataTitle, ids::kReadDataDetail, ids::kFinish};

const char* const kAbortQuestion = "This will stop the validation and will stop the test.\nDo you want to continue?";

}  // namespace

rkLogicValidation::rkLogicValidation(rkDialogView& view, rkWorkerChannel::Poster poster, const rkTestSettings& settings,
                                     rkValidationPauses pauses, std::shared_ptr<rkDriveLocks> locks,
                                     rkValidationFigures* figures)
    : rkLogicWorkerDialog(view, kLineControls, std::move(poster), settings, pauses, std::move(locks)), figures_(figures)
{}

rkLogicValidation::~rkLogicValidation()
{
    if (succeeded_) worker_.release();
}

void rkLogicValidation::onShown()
{
    rkLogicWorkerDialog::onShown();
    view().startTimer(ids::kWatchTimer, 1000);
}

void rkLogicValidation::onTimer(int id)
{
    // While the abort question is open the worker waits on its report, which is no stall.
    if (id != ids::kWatchTimer || stalled_ || succeeded_ || askingToAbort_ || !worker_.isRunning()) return;
    if (worker_.sinceProgress() < kStallTimeout) return;
    stalled_ = true;
    view().killTimer(ids::kWatchTimer);
    lines_.applyStall(worker_.activeStage(), worker_.activeDrive(), static_cast<int>(kStallTimeout.count() / 1000));
    transferTexts();
    // Held in the drive, the worker can only be asked to end and left to it; the dialog stays
    // open with the line until the user aborts, as after any failed step.
    worker_.stopWorker(std::chrono::milliseconds(0));
}

void rkLogicValidation::onReport(int code)
{
    if (stalled_) return;
    bool succeeded = false;
    if (!lines_.apply(code, worker_.stage(), worker_.driveName(), worker_.spaceText(), succeeded)) return;
    succeeded_ = succeeded_ || succeeded;
    if (figures_ && worker_.reportsSpaceCheck())
        figures_->push_back({worker_.driveName(), worker_.availableMB(), worker_.requiredMB()});
    transferTexts();
    if (!succeeded) return;
    if (askingToAbort_)
        finishedWhileAsking_ = true;
    else
        view().close(rkDialogResult::ok);
}

void rkLogicValidation::onCommand(int id)
{
    // Only the worker's finish ends the validation with OK; the one button is "Abort".
    if (id != rkIds::kCancel) return;
    askingToAbort_ = true;
    const rkAnswer answer = view().ask({kAbortQuestion, "Confirmation", rkQuestionButtons::yesNo});
    askingToAbort_ = false;
    if (answer == rkAnswer::yes)
        view().close(rkDialogResult::cancel);
    else if (finishedWhileAsking_)
        view().close(rkDialogResult::ok);
}
