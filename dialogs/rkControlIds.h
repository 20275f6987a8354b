#pragma once

// The ids of the dialogs, their controls and timers, the strings and the icon. Both front ends and
// the dialog tables use these, so a native dialog and a Qt one name every control alike.
namespace rkIds {

// The two standard commands: a dialog's OK and Cancel (Esc and the close box arrive as Cancel).
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;

namespace resource {
inline constexpr int kAboutDialog = 100;
// The string of the window menu's entry for the About box.
inline constexpr int kAboutMenuString = 101;
inline constexpr int kMainDialog = 102;
inline constexpr int kMainIcon = 128;
inline constexpr int kDriveConfigDialog = 129;
inline constexpr int kValidationDialog = 130;
inline constexpr int kTestResultDialog = 131;
inline constexpr int kFileCopyDialog = 132;
inline constexpr int kRecordingCheckDialog = 133;
// The window-menu command of the About entry; the window menu keeps its low four bits for itself.
inline constexpr int kAboutMenuCommand = 0x0010;
inline constexpr const char* kAboutMenuText = "&About...";
}  // namespace resource

namespace about {
inline constexpr int kVersion = 1004;
inline constexpr int kAttribution = 1005;
}  // namespace about

namespace driveConfig {
inline constexpr int kDrive = 1005;
inline constexpr int kCameraCount = 1006;
inline constexpr int kBitrate = 1007;
inline constexpr int kIgnore = 1008;
inline constexpr int kBitrateRange = 1009;
inline constexpr int kCameraRange = 1010;
// The days of recording the drive should hold: empty for none.
inline constexpr int kRetention = 1011;
inline constexpr int kRetentionRange = 1012;
}  // namespace driveConfig

namespace validation {
inline constexpr int kHeader = 1012;
inline constexpr int kRemovalTitle = 1018;
inline constexpr int kRemovalDetail = 1019;
inline constexpr int kSpaceTitle = 1011;
inline constexpr int kSpaceDetail = 1015;
inline constexpr int kInfo = 1017;
inline constexpr int kReadDataTitle = 1013;
inline constexpr int kReadDataDetail = 1016;
inline constexpr int kFinish = 1014;
// The fill the main window asked for and the disks' health, after the worker's stages.
inline constexpr int kFillTitle = 1020;
inline constexpr int kFillDetail = 1021;
inline constexpr int kHealth = 1022;
// Looks once a second whether the worker still makes progress.
inline constexpr int kWatchTimer = 209;
}  // namespace validation

namespace fileCopy {
inline constexpr int kHeader = 1012;
inline constexpr int kDiskSpace = 1014;
inline constexpr int kDiskSpaceDetail = 1015;
inline constexpr int kSourceFile = 1013;
inline constexpr int kCopy = 1021;
inline constexpr int kFinish = 1017;
inline constexpr int kResult = 1016;
inline constexpr int kTime = 1019;
inline constexpr int kRate = 1020;
}  // namespace fileCopy

namespace testResult {
inline constexpr int kRateList = 1013;
inline constexpr int kStatus = 1014;
inline constexpr int kProgress = 1015;
inline constexpr int kResult = 1016;
// Where the report was saved, once it was.
inline constexpr int kSaved = 1017;
inline constexpr int kEndTimer = 207;
inline constexpr int kTickTimer = 208;
// "Save Report...", a command of the dialog's menu rather than a control of its table.
inline constexpr int kSaveReport = 0x0020;
inline constexpr const char* kSaveReportText = "Save Report...";
}  // namespace testResult

// The recording check's dialog stands as the throughput test's: the same controls, timers and
// command in the same places, with frames in its list instead of rates.
namespace recordingCheck {
inline constexpr int kFrameList = testResult::kRateList;
inline constexpr int kStatus = testResult::kStatus;
inline constexpr int kProgress = testResult::kProgress;
inline constexpr int kResult = testResult::kResult;
inline constexpr int kSaved = testResult::kSaved;
inline constexpr int kEndTimer = testResult::kEndTimer;
inline constexpr int kTickTimer = testResult::kTickTimer;
inline constexpr int kSaveReport = testResult::kSaveReport;
}  // namespace recordingCheck

namespace mainWindow {
inline constexpr int kAddDrive = 1000;
inline constexpr int kRemoveDrive = 1001;
inline constexpr int kEditDrive = 1002;
inline constexpr int kConfigList = 1003;
inline constexpr int kStartThroughputTest = 1004;
inline constexpr int kStartFileCopyTest = 1005;
inline constexpr int kDeleteAllTestData = 1006;
inline constexpr int kDurationList = 1010;
inline constexpr int kModeList = 1011;
inline constexpr int kSourceList = 1012;
inline constexpr int kDestinationList = 1013;
inline constexpr int kFileSize = 1015;
// How full each drive is made before a throughput test: empty for as it is.
inline constexpr int kFillPercent = 1030;
inline constexpr int kFillRange = 1031;
}  // namespace mainWindow

}  // namespace rkIds
