/*
 * Holds each dialog's layout as a table built on first use, and answers keyboard questions by
 * scanning such a table. The order of a table's rows is therefore behaviour as well as layout: the
 * first row that can take the focus gets it when the dialog opens, and the first push button
 * stands in for a missing default. Decorative rows share one id, so a lookup by id must leave that
 * id out. Other ids are unique only within their dialog: 1005 is a drop-down list in the drive
 * configuration and a button in the main window.
 */
#include "dialogs/rkDialogTables.h"

#include "dialogs/rkControlIds.h"

namespace rkDialogTables {

namespace {

using K = rkControlKind;
namespace resource = rkIds::resource;
constexpr int kStatic = rkIdStatic;
constexpr int kOk = rkIds::kOk;
constexpr int kCancel = rkIds::kCancel;
constexpr unsigned kCentred = rkStyleVerticallyCentred;

}  // namespace

bool takesFocus(rkControlKind kind)
{
    // There is no default case, so a compiler that warns of unhandled enumerators points here when
    // a kind is added. The return after the switch covers values outside the enumeration.
    switch (kind) {
        case K::pushButton:
        case K::defaultPushButton:
        case K::edit:
        case K::dropDownList:
        case K::checkBox:
        case K::listView:
            return true;
        case K::staticText:
        case K::groupBox:
        case K::icon:
            return false;
    }
    return false;
}

// Works in two passes, because a focused button must win even when the default button stands
// before it in the table. In the main window, focus on Add Drive gives kAddDrive, while focus on
// the file size edit gives kCancel, the id of its default button Close. In the test result dialog,
// which has no default, focus on the list gives kCancel from Stop Test.
int enterCommand(const rkDialogTemplate& table, int focusedId)
{
    const auto isButton = [](const rkControlTemplate& c) {
        return c.kind == K::pushButton || c.kind == K::defaultPushButton;
    };
    // rkIdStatic doubles as "no button found yet", so a push button that is to answer Enter needs
    // an id of its own.
    int firstButton = kStatic;
    // Many rows carry rkIdStatic, so a focusedId of that value names no particular control and
    // must not match one.
    for (const rkControlTemplate& control : table.controls)
        if (control.id == focusedId && focusedId != kStatic && isButton(control)) return control.id;
    for (const rkControlTemplate& control : table.controls) {
        if (control.kind == K::defaultPushButton) return control.id;
        // Only remembered, not returned, because the default button may still follow, as Close
        // does at the end of the main window's table.
        if (isButton(control) && firstButton == kStatic) firstButton = control.id;
    }
    return firstButton;
}

// Static texts, group boxes and icons are passed over, so the main window opens on Add Drive, the
// drive configuration on its drive list, and the validation dialog on Abort, its only control that
// takes the focus. Moving a row can change this without any change here.
int firstFocus(const rkDialogTemplate& table)
{
    for (const rkControlTemplate& control : table.controls)
        if (takesFocus(control.kind)) return control.id;
    return kStatic;
}

// The table is a function-local static: it is built once, on the first call, and the reference
// stays valid until the program's statics are destroyed. The other accessors here work the same
// way.
const rkDialogTemplate& about()
{
    namespace ids = rkIds::about;
    // Each row gives id, kind, text, x, y, width and height, then styles where there are some.
    // Icons, lists and edits have a null text, so code that makes a string of it must test first;
    // texts filled in later start as "" instead.
    static const rkDialogTemplate table{
        resource::kAboutDialog,
        "About",
        262,
        110,
        {
            {kStatic, K::icon, nullptr, 14, 14, 21, 20},
            {kStatic, K::staticText, "Korvel Storage Throughput Test", 50, 14, 193, 8},
            {ids::kVersion, K::staticText, "", 50, 25, 193, 8},
            {kStatic, K::staticText, "Copyright © Korvel", 50, 40, 114, 8},
            {ids::kAttribution, K::staticText, "", 50, 63, 193, 8},
            {kOk, K::defaultPushButton, "OK", 205, 89, 50, 14},
        },
    };
    return table;
}

const rkDialogTemplate& mainWindow()
{
    namespace ids = rkIds::mainWindow;
    // Each group box precedes the controls it surrounds and holds them by position only. The first
    // spans y 11 to 216 and the second 220 to 313, so a control moved past those edges leaves its
    // frame. Close is the default button and carries kCancel, so Enter in an edit or a list closes
    // the window.
    static const rkDialogTemplate table{
        resource::kMainDialog,
        "Korvel Storage Throughput Test",
        443,
        361,
        {
            {kStatic, K::groupBox, "Throughput Test", 16, 11, 410, 205},
            {ids::kAddDrive, K::pushButton, "Add Drive", 27, 27, 64, 15},
            {ids::kRemoveDrive, K::pushButton, "Remove Drive", 100, 27, 64, 15},
            {ids::kEditDrive, K::pushButton, "Edit Drive", 173, 27, 64, 15},
            {ids::kConfigList, K::listView, nullptr, 27, 50, 388, 88, rkStyleShowSelectionAlways},
            {kStatic, K::staticText, "Test Duration:", 33, 157, 67, 13},
            {ids::kDurationList, K::dropDownList, nullptr, 111, 157, 115, 14},
            {kStatic, K::staticText, "Test Mode:", 33, 174, 67, 13},
            {ids::kModeList, K::dropDownList, nullptr, 111, 173, 115, 14},
            {kStatic, K::staticText, "Fill Drives To:", 240, 157, 60, 13},
            {ids::kFillPercent, K::edit, nullptr, 303, 157, 30, 14, rkStyleNumber},
            {ids::kFillRange, K::staticText, "", 337, 158, 85, 13},
            {ids::kStartThroughputTest, K::pushButton, "Start Throughput Test", 31, 193, 106, 15},
            {kStatic, K::groupBox, "File Copy Test", 16, 220, 410, 93},
            {kStatic, K::staticText, "Source Drive:", 33, 236, 67, 13},
            {ids::kSourceList, K::dropDownList, nullptr, 111, 236, 65, 14},
            {kStatic, K::staticText, "Destination Drive:", 33, 252, 67, 13},
            {ids::kDestinationList, K::dropDownList, nullptr, 111, 252, 65, 14},
            {kStatic, K::staticText, "File Size:", 33, 269, 67, 13},
            {ids::kFileSize, K::edit, nullptr, 111, 268, 65, 14, rkStyleNumber},
            {kStatic, K::staticText, "MB", 179, 269, 67, 13},
            {ids::kStartFileCopyTest, K::pushButton, "Start File Copy Test", 31, 290, 106, 15},
            {ids::kDeleteAllTestData, K::pushButton, "Delete All Test Data", 31, 330, 106, 15},
            {kCancel, K::defaultPushButton, "Close", 386, 340, 50, 14},
        },
    };
    return table;
}

const rkDialogTemplate& driveConfig()
{
    namespace ids = rkIds::driveConfig;
    // Labels start at x 23 and the fields they describe at 119, with units and ranges to the
    // right. OK is the default button, so Enter in a field accepts the dialog, but with the focus
    // on Cancel it cancels.
    static const rkDialogTemplate table{
        resource::kDriveConfigDialog,
        "Drive Configuration",
        316,
        158,
        {
            {kStatic, K::staticText, "Drive Name:", 23, 20, 69, 12},
            {ids::kDrive, K::dropDownList, nullptr, 119, 20, 83, 12},
            {kStatic, K::staticText, "Number of Cameras Recorded on This Drive:", 23, 38, 83, 18},
            {ids::kCameraCount, K::edit, nullptr, 119, 40, 63, 14, rkStyleNumber},
            {ids::kCameraRange, K::staticText, "", 187, 41, 72, 12},
            {kStatic, K::staticText, "Average Video Stream Bitrate:", 23, 58, 83, 18},
            {ids::kBitrate, K::edit, nullptr, 119, 60, 63, 14, rkStyleNumber},
            {kStatic, K::staticText, "kbps", 184, 61, 23, 12},
            {ids::kBitrateRange, K::staticText, "", 204, 61, 72, 12},
            {ids::kIgnore, K::checkBox, "Ignore Drive During Tests", 23, 91, 118, 12},
            {kStatic, K::staticText, "Days of Recording to Keep:", 23, 106, 83, 18},
            {ids::kRetention, K::edit, nullptr, 119, 108, 63, 14, rkStyleNumber},
            {ids::kRetentionRange, K::staticText, "", 187, 109, 100, 12},
            {kOk, K::defaultPushButton, "Add", 91, 129, 50, 14},
            {kCancel, K::pushButton, "Cancel", 173, 129, 50, 14},
        },
    };
    return table;
}

const rkDialogTemplate& validation()
{
    namespace ids = rkIds::validation;
    // Rows follow the order on screen, not that of their ids, and detail lines stand 10 units to
    // the right of their titles. The last line ends at 205 and Abort starts at 210, so another
    // line below it means moving the button and raising the height of 239.
    static const rkDialogTemplate table{
        resource::kValidationDialog,
        "Validating Drives For Test",
        316,
        239,
        {
            {ids::kHeader, K::staticText, "Validating selected drives for the test. Please wait...", 17, 17, 262, 12},
            {ids::kRemovalTitle, K::staticText, "Deleting data from previous tests", 27, 38, 262, 11, kCentred},
            {ids::kRemovalDetail, K::staticText, "Processing", 37, 49, 262, 11, kCentred},
            {ids::kSpaceTitle, K::staticText, "Checking available storage space", 27, 77, 262, 11, kCentred},
            {ids::kSpaceDetail, K::staticText, "Processing", 37, 88, 262, 11, kCentred},
            {ids::kInfo, K::staticText, "Info", 37, 98, 262, 11, kCentred},
            {ids::kReadDataTitle, K::staticText, "Writing dummy data for read test", 27, 117, 262, 11, kCentred},
            {ids::kReadDataDetail, K::staticText, "Processing", 37, 128, 262, 11, kCentred},
            {ids::kFinish, K::staticText, "Finishing", 29, 160, 262, 11, kCentred},
            {ids::kFillTitle, K::staticText, "Filling drives with placeholders", 27, 172, 262, 11, kCentred},
            {ids::kFillDetail, K::staticText, "Processing", 37, 183, 262, 11, kCentred},
            {ids::kHealth, K::staticText, "Checking disk health", 27, 194, 262, 11, kCentred},
            {kCancel, K::pushButton, "Abort", 134, 210, 50, 14},
        },
    };
    return table;
}

const rkDialogTemplate& testResult()
{
    namespace ids = rkIds::testResult;
    // Stop Test comes first although it is drawn below the list, so the dialog opens with the
    // focus on it and not on the list. The line for the saved report runs to x 599, the list's
    // right edge, which leaves room for a long path.
    static const rkDialogTemplate table{
        resource::kTestResultDialog,
        "Test Result",
        619,
        212,
        {
            {kCancel, K::pushButton, "Stop Test", 16, 183, 58, 14},
            {ids::kRateList, K::listView, nullptr, 16, 26, 583, 94, rkStyleSingleSelection},
            {ids::kStatus, K::staticText, "Status", 19, 133, 223, 8},
            {ids::kProgress, K::staticText, "Progress", 19, 145, 236, 8},
            {ids::kResult, K::staticText, "Result", 19, 158, 236, 8},
            {ids::kSaved, K::staticText, "", 19, 170, 580, 8},
        },
    };
    return table;
}

const rkDialogTemplate& recordingCheck()
{
    namespace ids = rkIds::recordingCheck;
    // The ids are aliases of the test result's, so only the resource id and the caption tell the
    // two dialogs apart. The result line is 580 wide here against 236 there and ends level with
    // the list at x 599.
    static const rkDialogTemplate table{
        resource::kRecordingCheckDialog,
        "Recording Check",
        619,
        212,
        {
            {kCancel, K::pushButton, "Stop Test", 16, 183, 58, 14},
            {ids::kFrameList, K::listView, nullptr, 16, 26, 583, 94, rkStyleSingleSelection},
            {ids::kStatus, K::staticText, "Status", 19, 133, 223, 8},
            {ids::kProgress, K::staticText, "Progress", 19, 145, 236, 8},
            {ids::kResult, K::staticText, "Result", 19, 158, 580, 8},
            {ids::kSaved, K::staticText, "", 19, 170, 580, 8},
        },
    };
    return table;
}

const rkDialogTemplate& fileCopy()
{
    namespace ids = rkIds::fileCopy;
    // The caption is the same as the throughput result's, so the dialog must be told apart by its
    // resource id. The copy line is 21 high where most others are 12, ending at 113, ten units
    // above the finishing line. Abort is the only control that takes the focus, so it has it from
    // the start and Enter gives kCancel.
    static const rkDialogTemplate table{
        resource::kFileCopyDialog,
        "Test Result",
        316,
        249,
        {
            {ids::kHeader, K::staticText, "Processing for File Copy test. Please wait...", 17, 17, 262, 12},
            {ids::kDiskSpace, K::staticText, "Checking disk space", 27, 38, 262, 12},
            {ids::kDiskSpaceDetail, K::staticText, "Processing", 27, 50, 262, 12},
            {ids::kSourceFile, K::staticText, "Creating source file", 27, 69, 262, 12},
            {ids::kCopy, K::staticText, "Copying file", 27, 92, 262, 21},
            {ids::kFinish, K::staticText, "Finishing", 28, 123, 262, 11},
            {ids::kResult, K::staticText, "Result", 17, 157, 262, 12},
            {ids::kTime, K::staticText, "Time", 27, 172, 262, 12},
            {ids::kRate, K::staticText, "Transfer rate", 27, 185, 262, 12},
            {kCancel, K::pushButton, "Abort", 133, 222, 50, 14},
        },
    };
    return table;
}

}  // namespace rkDialogTables
