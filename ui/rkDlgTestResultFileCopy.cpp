#include "ui/rkDlgTestResultFileCopy.h"

#include "dialogs/rkLogicFileCopy.h"
#include "ui/rkGuiPoster.h"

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
    : rkTemplateDialog(dialogTemplate(), parent)
{
    auto logic = std::make_unique<rkLogicFileCopy>(*this, rkGuiPoster(), sourceDrive.toStdString(),
                                                   destinationDrive.toStdString(), fileSizeMB, pauses);
    copy_ = logic.get();
    setLogic(std::move(logic));
}

bool rkDlgTestResultFileCopy::isWorkerRunning() const
{
    return copy_->isWorkerRunning();
}
