#include "dialogs/rkLogicFileCopy.h"

#include "dialogs/rkControlIds.h"

namespace {

namespace ids = rkIds::fileCopy;

// The control of each line, in the order of rkFileCopyLines::Line.
constexpr std::array<int, rkFileCopyLines::count> kLineControls = {
    ids::kHeader, ids::kDiskSpace, ids::kDiskSpaceDetail, ids::kSourceFile, ids::kCopy, ids::kFinish, ids::kResult,
    ids::kTime,   ids::kRate};

const char* const kAbortQuestion = "This will stop the test.\nDo you want to continue?";

}  // namespace

rkLogicFileCopy::rkLogicFileCopy(rkDialogView& view, rkWorkerChannel::Poster poster, const std::string& sourceDrive,
                                 const std::string& destinationDrive, std::uint32_t fileSizeMB, rkFileCopyPauses pauses)
    : rkLogicWorkerDialog(view, kLineControls, std::move(poster), sourceDrive, destinationDrive, fileSizeMB, pauses),
      sourceDrive_(sourceDrive),
      destinationDrive_(destinationDrive)
{}

void rkLogicFileCopy::onReport(int code)
{
    if (!lines_.apply(code, worker_.results(), worker_.fileSizeMB())) return;
    // The figures below it are of these two drives; a screenshot of the dialog must say which.
    if (worker_.results().stage.load() == rkFileCopyWorker::kStageFinished && code == rkFileCopyWorker::kProgress)
        lines_.text[rkFileCopyLines::result] = "Results: " + sourceDrive_ + " to " + destinationDrive_;
    transferTexts();
    if (lines_.ended) view().setText(rkIds::kCancel, "Close");
}

void rkLogicFileCopy::onCommand(int id)
{
    // The one button is "Abort"/"Close"; Esc and the close box arrive here as it does.
    if (id != rkIds::kCancel) return;
    // Only a copy that has run to its end closes without a question; one that failed has ended
    // too, and still asks.
    if (worker_.results().stage.load() != rkFileCopyWorker::kStageFinished) {
        if (view().ask({kAbortQuestion, "Confirmation", rkQuestionButtons::yesNo}) != rkAnswer::yes) return;
    }
    view().close(rkDialogResult::cancel);
}
