#include "dialogs/rkLogicValidation.h"

#include "dialogs/rkControlIds.h"

namespace {

namespace ids = rkIds::validation;

// The control of each line, in the order of rkValidationLines::Line.
constexpr std::array<int, rkValidationLines::count> kLineControls = {
    ids::kHeader, ids::kRemovalTitle,  ids::kRemovalDetail,  ids::kSpaceTitle, ids::kSpaceDetail,
    ids::kInfo,   ids::kReadDataTitle, ids::kReadDataDetail, ids::kFinish};

// The lines of the steps after the worker, below its nine.
constexpr std::array<int, 3> kFollowUpControls = {ids::kFillTitle, ids::kFillDetail, ids::kHealth};

const char* const kAbortQuestion = "This will stop the validation and will stop the test.\nDo you want to continue?";

}  // namespace

rkLogicValidation::rkLogicValidation(rkDialogView& view, rkWorkerChannel::Poster poster, const rkTestSettings& settings,
                                     rkValidationPauses pauses, std::shared_ptr<rkDriveLocks> locks,
                                     rkValidationFigures* figures, rkSmartctlCall smartctl)
    : rkLogicWorkerDialog(view, kLineControls, poster, settings, pauses, std::move(locks)),
      figures_(figures),
      settings_(settings),
      smartctl_(std::move(smartctl)),
      poster_(std::move(poster)),
      watch_(worker_, *this)
{}

rkLogicValidation::~rkLogicValidation()
{
    // Closed first, so that a step waiting on its report cannot hold the stop.
    if (followUpChannel_) followUpChannel_->close();
    followUp_.reset();
    if (watch_.succeeded()) worker_.release();
}

void rkLogicValidation::onInit()
{
    rkLogicWorkerDialog::onInit();
    for (const int id : kFollowUpControls) view().setText(id, "");
}

void rkLogicValidation::onEnded()
{
    rkLogicWorkerDialog::onEnded();
    if (followUpChannel_) followUpChannel_->close();
    // An abort ends the fill at once; a drive that holds it is left to it.
    if (followUp_) followUp_->stop();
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
    startFollowUp();
}

void rkLogicValidation::startFollowUp()
{
    static const rkValidationFigures kNone;
    followUp_ = std::make_unique<rkValidationFollowUp>(settings_, figures_ ? *figures_ : kNone, smartctl_);
    followUpChannel_ = rkWorkerChannel::create([this](int code) { onFollowUp(code); }, poster_);
    if (!followUp_->start(followUpChannel_)) {
        followUpFailed_ = true;
        lines_.text[rkValidationLines::finish] = rkValidationLines::kFailed;
        transferTexts();
    }
}

void rkLogicValidation::showFollowUpLines()
{
    const rkValidationFollowUp::Lines lines = followUp_->lines();
    view().setText(ids::kFillTitle, lines.fillTitle);
    view().setText(ids::kFillDetail, lines.fillDetail);
    view().setText(ids::kHealth, lines.health);
}

void rkLogicValidation::onFollowUp(int code)
{
    showFollowUpLines();
    if (code != rkValidationFollowUp::kEnded) return;
    const rkValidationFollowUp::Found found = followUp_->found();
    if (figures_) {
        figures_->percentFull = found.percentFull;
        figures_->health = found.health;
    }
    if (found.outcome != rkPreRunOutcome::succeeded) {
        // A failed step shows as any failed stage: its own line says why, the finish line the
        // failure, and the dialog waits for the user to abort.
        followUpFailed_ = true;
        lines_.text[rkValidationLines::header] = "Validating selected drives for the test.";
        lines_.text[rkValidationLines::finish] = rkValidationLines::kFailed;
        transferTexts();
        return;
    }
    finish();
}

void rkLogicValidation::finish()
{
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
    if (figures_) figures_->space.push_back({drive, availableMB, requiredMB});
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
