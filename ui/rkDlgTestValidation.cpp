#include "ui/rkDlgTestValidation.h"

#include <array>

#include "ui/rkMessageBox.h"

namespace {

// The control of each line, in the order of rkValidationLines::Line.
constexpr std::array<int, rkValidationLines::count> kLineControls = {1012, 1018, 1019, 1011, 1015, 1017, 1013, 1016, 1014};

const char* const kAbortQuestion = "This will stop the validation and will stop the test.\nDo you want to continue?";

}  // namespace

const rkDialogTemplate& rkDlgTestValidation::dialogTemplate()
{
    using K = rkControlKind;
    static const rkDialogTemplate t{
        130,
        "Validating Drives For Test",
        316,
        239,
        {
            {1012, K::staticText, "Validating selected drives for the test. Please wait...", 17, 17, 262, 12, Qt::AlignLeft | Qt::AlignTop},
            {1018, K::staticText, "Deleting data from previous tests", 27, 38, 262, 11},
            {1019, K::staticText, "Processing", 37, 49, 262, 11},
            {1011, K::staticText, "Checking available storage space", 27, 77, 262, 11},
            {1015, K::staticText, "Processing", 37, 88, 262, 11},
            {1017, K::staticText, "Info", 37, 98, 262, 11},
            {1013, K::staticText, "Writing dummy data for read test", 27, 117, 262, 11},
            {1016, K::staticText, "Processing", 37, 128, 262, 11},
            {1014, K::staticText, "Finishing", 29, 160, 262, 11},
            {kIdCancel, K::pushButton, "Abort", 134, 210, 50, 14},
        }};
    return t;
}

rkDlgTestValidation::rkDlgTestValidation(rkDriveConfig* configs, std::uint32_t configCount, std::uint32_t minutes,
                                         std::int32_t mode, QWidget* parent, rkValidationPauses pauses,
                                         std::shared_ptr<rkDriveLocks> locks)
    : rkWorkerDialog(dialogTemplate(), kLineControls, parent, configs, configCount, minutes, mode, pauses,
                     std::move(locks))
{
}

void rkDlgTestValidation::onReport(int code)
{
    bool succeeded = false;
    if (!lines_.apply(code, worker_.stage(), worker_.driveName(), worker_.spaceText(), succeeded)) return;
    transferTexts();
    if (!succeeded) return;
    if (askingToAbort_)
        finishedWhileAsking_ = true;
    else
        endDialog(QDialog::Accepted);
}

void rkDlgTestValidation::onCommand(int id)
{
    // Only the worker's finish ends the validation with OK; the one button is "Abort".
    if (id != kIdCancel) return;
    askingToAbort_ = true;
    const int answer = rkMessageBox(this, QString::fromUtf8(kAbortQuestion), QStringLiteral("Confirmation"),
                                    rkMessageButtons::yesNo);
    askingToAbort_ = false;
    if (answer == rkAnswerYes)
        endDialog(QDialog::Rejected);
    else if (finishedWhileAsking_)
        endDialog(QDialog::Accepted);
}
