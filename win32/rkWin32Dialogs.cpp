/*
 * Runs each dialog of the program modally: a view is made on the stack from its table, given the
 * logic that drives it, and run over the owner until it ends. The logic holds a reference to the
 * view and the view owns the logic, so both go together when the function returns. Pointers and
 * references passed in have to stay valid until then.
 */
#include "win32/rkWin32Dialogs.h"

#include "dialogs/rkLogicAbout.h"
#include "dialogs/rkLogicDriveConfig.h"
#include "dialogs/rkLogicFileCopy.h"
#include "dialogs/rkLogicRecordingCheck.h"
#include "dialogs/rkLogicTestResult.h"
#include "dialogs/rkLogicValidation.h"
#include "win32/rkWin32DialogView.h"
#include "win32/rkWin32Poster.h"
#include "win32/rkWin32TestResultView.h"
#include "win32/rkWin32Version.h"

bool rkWin32RunDriveConfig(HWND owner, rkDriveConfig* targetConfig, const rkTestPlan* plan, bool editMode)
{
    rkWin32DialogView view(rkDialogTables::driveConfig());
    view.setLogic(std::make_unique<rkLogicDriveConfig>(view, targetConfig, plan, editMode));
    // True only for an ok result; cancel, the close box and a dialog that could not be created all
    // give false.
    return view.runModal(owner) == rkDialogResult::ok;
}

bool rkWin32RunValidation(HWND owner, const rkTestSettings& settings, std::shared_ptr<rkDriveLocks> locks,
                          rkValidationFigures* figures)
{
    rkWin32DialogView view(rkDialogTables::validation());
    // The caller's share of the locks moves into the logic, which lives until the view is
    // destroyed at the end of this function.
    view.setLogic(std::make_unique<rkLogicValidation>(view, rkWin32Poster(), settings, rkValidationPauses{},
                                                      std::move(locks), figures));
    return view.runModal(owner) == rkDialogResult::ok;
}

void rkWin32RunTestResult(HWND owner, const rkTestSettings& settings, const rkValidationFigures& figures)
{
    rkWin32TestResultView view;
    view.setLogic(std::make_unique<rkLogicTestResult>(view, settings, figures));
    // The result is dropped: however this dialog ends, the caller has nothing to decide.
    view.runModal(owner);
}

void rkWin32RunRecordingCheck(HWND owner, const rkTestSettings& settings, const rkValidationFigures& figures)
{
    // The same kind of view as for the test result, laid out from another table.
    rkWin32TestResultView view(rkDialogTables::recordingCheck());
    view.setLogic(std::make_unique<rkLogicRecordingCheck>(view, settings, figures));
    view.runModal(owner);
}

void rkWin32RunFileCopy(HWND owner, const std::string& sourceDrive, const std::string& destinationDrive,
                        std::uint32_t fileSizeMB)
{
    rkWin32DialogView view(rkDialogTables::fileCopy());
    view.setLogic(std::make_unique<rkLogicFileCopy>(view, rkWin32Poster(), sourceDrive, destinationDrive, fileSizeMB));
    view.runModal(owner);
}

void rkWin32RunAbout(HWND owner)
{
    rkWin32DialogView view(rkDialogTables::about());
    view.setLogic(std::make_unique<rkLogicAbout>(view, rkWin32AboutVersion()));
    view.runModal(owner);
}

std::string rkWin32AboutVersion()
{
    const std::string version = rkWin32FileVersion();
    // An empty file version falls back to the text of the logic, so the dialog does not depend on
    // the version being readable.
    return version.empty() ? rkLogicAbout::versionText() : version;
}
