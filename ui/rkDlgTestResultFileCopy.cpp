/*
 * Builds the file copy test's dialog from its table and hands the base class the logic that runs
 * it, keeping a plain pointer to ask about the worker.
 */
#include "ui/rkDlgTestResultFileCopy.h"

#include "dialogs/rkLogicFileCopy.h"
#include "ui/rkGuiPoster.h"

const rkDialogTemplate& rkDlgTestResultFileCopy::dialogTemplate()
{
    return rkDialogTables::fileCopy();
}

rkDlgTestResultFileCopy::rkDlgTestResultFileCopy(const QString& sourceDrive, const QString& destinationDrive,
                                                 std::uint32_t fileSizeMB, QWidget* parent, rkFileCopyPauses pauses)
    : rkQtDialogView(dialogTemplate(), parent)
{
    auto logic = std::make_unique<rkLogicFileCopy>(*this, rkGuiPoster(), sourceDrive.toStdString(),
                                                   destinationDrive.toStdString(), fileSizeMB, pauses);
    // Taken before the move empties the unique_ptr; the base class keeps the object alive until
    // the dialog is destroyed.
    copy_ = logic.get();
    setLogic(std::move(logic));
}

bool rkDlgTestResultFileCopy::isWorkerRunning() const
{
    return copy_->isWorkerRunning();
}
