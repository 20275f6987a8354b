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
    : rkLogicWorkerDialog(view, kLineControls, std::move(poster), settings, pauses, std::move(locks)),
      figures_(figures),
      watch_(worker_, *this)
{}

rkLogicValidation::~rkLogicValidation()
{
    if (watch_.succeeded()) worker_.release();
}

void rkLogicValidation::onShown()
{
    rkLogicWorkerDialog::onShown();
    view().startTimer(ids::kWatchTimer, 1000);
}

void rkLogicValidation::onTimer(int id)
{
    // While the abort question is open the worker waits on its report, which is no stall.
    if (id != ids::kWatchTimer || askingToAbort_) return;
    // The dialog stays open with the stall's line until the user aborts, as after any failed step.
    if (watch_.checkStall()) view().killTimer(ids::kWatchTimer);
}

void rkLogicValidation::onReport(int code)
{
    const bool finishedBefore = watch_.succeeded();
    if (!watch_.onReport(code) || finishedBefore || !watch_.succeeded()) return;
    if (askingToAbort_)
        finishedWhileAsking_ = true;
    else
        view().close(rkDialogResult::ok);
}

void rkLogicValidation::line(const std::string&)
{}

void rkLogicValidation::progress(const rkValidationLines&, const rkValidationLines& after)
{
    lines_ = after;
    transferTexts();
}

void rkLogicValidation::spaceChecked(const std::string& drive, double availableMB, double requiredMB)
{
    if (figures_) figures_->push_back({drive, availableMB, requiredMB});
}

void rkLogicValidation::stall(const rkPreRunFailure&)
{
    lines_ = watch_.lines();
    transferTexts();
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
