/*
 * Closes the view with the result matching OK or Cancel and ignores other ids.
 */
#include "dialogs/rkLogicDialog.h"

#include "dialogs/rkControlIds.h"

// An override that does not call this one has to close the view itself.
void rkLogicDialog::onCommand(int id)
{
    if (id == rkIds::kOk) view_.close(rkDialogResult::ok);
    if (id == rkIds::kCancel) view_.close(rkDialogResult::cancel);
}
