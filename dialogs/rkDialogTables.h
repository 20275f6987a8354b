#pragma once

#include <vector>

// The product's dialog resources as tables: each control with its id, kind, text, place and size
// in dialog units and the styles a native dialog template needs. Both front ends lay their dialogs
// out from these, so a native dialog and a Qt one stand alike.
enum class rkControlKind {
    staticText,
    pushButton,
    defaultPushButton,
    edit,
    dropDownList,
    checkBox,
    listView,
    groupBox,
    icon
};

// Styles beyond a control's kind, one bit each.
enum rkControlStyle : unsigned {
    rkStyleNone = 0,
    // A one-line static text that stands in the middle of its height rather than at its top, as
    // the validation dialog's lines do.
    rkStyleVerticallyCentred = 1u << 0,
    // An edit that takes digits only.
    rkStyleNumber = 1u << 1,
    // A list view in which one row at most is selected.
    rkStyleSingleSelection = 1u << 2,
    // A list view that shows its selection as clearly when another control has the focus.
    rkStyleShowSelectionAlways = 1u << 3,
};

struct rkControlTemplate {
    int id;
    rkControlKind kind;
    const char* text;
    int x, y, width, height;
    unsigned style = rkStyleNone;
};

struct rkDialogTemplate {
    int resourceId;
    const char* caption;
    int width, height;
    std::vector<rkControlTemplate> controls;
};

// The controls that no command, text or timer names carry this id.
inline constexpr int rkIdStatic = -1;

namespace rkDialogTables {

// Whether a control of this kind is a stop of the Tab key and can hold the focus.
bool takesFocus(rkControlKind kind);
// The command Enter gives while `focusedId` has the focus, in both programs: a push button with
// the focus presses itself; on any other control Enter presses the dialog's default button, or,
// in a dialog without one, its first push button (the one button of the progress dialogs, so that
// Enter asks its question as the button does); rkIdStatic when the dialog has no button.
int enterCommand(const rkDialogTemplate& table, int focusedId);
// The control a dialog opens with the focus on: the first in table order that takes it, as the
// dialog manager chooses; rkIdStatic when none does.
int firstFocus(const rkDialogTemplate& table);

const rkDialogTemplate& about();
const rkDialogTemplate& mainWindow();
const rkDialogTemplate& driveConfig();
const rkDialogTemplate& validation();
const rkDialogTemplate& testResult();
const rkDialogTemplate& recordingCheck();
const rkDialogTemplate& fileCopy();

}  // namespace rkDialogTables
