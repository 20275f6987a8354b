#include "ui/rkDlgTestResultFileCopy.h"

#include <QPushButton>
#include <array>

#include "ui/rkMessageBox.h"

namespace {

// The control of each line, in the order of rkFileCopyLines::Line.
constexpr std::array<int, rkFileCopyLines::count> kLineControls = {1012, 1014, 1015, 1013, 1021, 1017, 1016, 1019, 1020};

const char* const kAbortQuestion = "This will stop the test.\nDo you want to continue?";

}  // namespace

const rkDialogTemplate& rkDlgTestResultFileCopy::dialogTemplate()
{
    using K = rkControlKind;
    static const rkDialogTemplate t{
        132,
        "Test Result",
        316,
        249,
        {
            {1012, K::staticText, "Processing for File Copy test. Please wait...", 17, 17, 262, 12},
            {1014, K::staticText, "Checking disk space", 27, 38, 262, 12},
            {1015, K::staticText, "Processing", 27, 50, 262, 12},
            {1013, K::staticText, "Creating source file", 27, 69, 262, 12},
            {1021, K::staticText, "Copying file", 27, 92, 262, 21},
            {1017, K::staticText, "Finishing", 28, 123, 262, 11},
            {1016, K::staticText, "Result", 17, 157, 262, 12},
            {1019, K::staticText, "Time", 27, 172, 262, 12},
            {1020, K::staticText, "Transfer rate", 27, 185, 262, 12},
            {kIdCancel, K::pushButton, "Abort", 133, 222, 50, 14},
        }};
    return t;
}

rkDlgTestResultFileCopy::rkDlgTestResultFileCopy(const QString& sourceDrive, const QString& destinationDrive,
                                                 std::uint32_t fileSizeMB, QWidget* parent, rkFileCopyPauses pauses)
    : rkWorkerDialog(dialogTemplate(), kLineControls, parent, sourceDrive.toStdString(), destinationDrive.toStdString(),
                     fileSizeMB, pauses)
{
}

void rkDlgTestResultFileCopy::onReport(int code)
{
    if (!lines_.apply(code, worker_.results(), worker_.fileSizeMB())) return;
    transferTexts();
    if (lines_.ended) control<QPushButton>(kIdCancel)->setText(QStringLiteral("Close"));
}

void rkDlgTestResultFileCopy::onCommand(int id)
{
    // The one button is "Abort"/"Close"; Esc and the close box arrive here as it does.
    if (id != kIdCancel) return;
    // Only a test that has run to its end closes without a question; after a failure the worker
    // has ended too, yet the product asks all the same.
    if (worker_.results().stage.load() != rkFileCopyWorker::kStageFinished) {
        const int answer = rkMessageBox(this, QString::fromUtf8(kAbortQuestion), QStringLiteral("Confirmation"),
                                        rkMessageButtons::yesNo);
        if (answer != rkAnswerYes) return;
    }
    endDialog(QDialog::Rejected);
}
