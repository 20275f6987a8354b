#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/rkDialogOpener.h"

class rkDriveConfig;
class rkDriveLocks;
class rkTestPlan;

// The dialogs the main window opens, each a native dialog around its logic, run modally over the
// owner; each returns once its dialog has closed.

bool rkWin32RunDriveConfig(HWND owner, rkDriveConfig* targetConfig, const rkTestPlan* plan, bool editMode);
bool rkWin32RunValidation(HWND owner, const rkTestSettings& settings, std::shared_ptr<rkDriveLocks> locks,
                          rkValidationFigures* figures = nullptr);
void rkWin32RunTestResult(HWND owner, const rkTestSettings& settings, const rkValidationFigures& figures = {});
void rkWin32RunRecordingCheck(HWND owner, const rkTestSettings& settings, const rkValidationFigures& figures = {});
void rkWin32RunFileCopy(HWND owner, const std::string& sourceDrive, const std::string& destinationDrive,
                        std::uint32_t fileSizeMB);
void rkWin32RunAbout(HWND owner);
// The version the About box shows: the program's version resource, or the build's own version
// where the program carries none.
std::string rkWin32AboutVersion();
