/*
 * Joins the drive dialog's table to its logic, which gets the owner's plan by pointer, or null
 * when there is no owner window.
 */
#include "ui/rkDlgDriveConfig.h"

#include "dialogs/rkLogicDriveConfig.h"
#include "ui/CKorvelStorageThroughputTestDlg.h"

rkDlgDriveConfig::rkDlgDriveConfig(rkDriveConfig* targetConfig, CKorvelStorageThroughputTestDlg* ownerWindow,
                                   bool editMode)
    : rkQtDialogView(rkDialogTables::driveConfig(), ownerWindow)
{
    setLogic(std::make_unique<rkLogicDriveConfig>(*this, targetConfig, ownerWindow ? &ownerWindow->plan() : nullptr,
                                                  editMode));
}
