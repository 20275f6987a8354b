#include "win32/rkWin32Template.h"

#include <commctrl.h>

#include <string>

#include "dialogs/rkControlIds.h"
#include "platform/rkPlatformWin32_win32.h"

namespace {

// The predefined classes go into a template as ordinals rather than names.
constexpr std::uint16_t kOrdinal = 0xFFFF;
constexpr std::uint16_t kButtonClass = 0x0080;
constexpr std::uint16_t kEditClass = 0x0081;
constexpr std::uint16_t kStaticClass = 0x0082;
constexpr std::uint16_t kComboBoxClass = 0x0085;

constexpr std::uint16_t kFontPoints = 8;
constexpr const wchar_t* kFontName = L"MS Shell Dlg";

// A single-line static beyond this height (in dialog units) wraps its text, as the Qt view does.
constexpr int kSingleLineHeight = 14;

std::uint16_t classOrdinal(rkControlKind kind)
{
    switch (kind) {
        case rkControlKind::staticText:
        case rkControlKind::icon:
            return kStaticClass;
        case rkControlKind::edit:
            return kEditClass;
        case rkControlKind::dropDownList:
            return kComboBoxClass;
        case rkControlKind::listView:
            return 0;
        case rkControlKind::pushButton:
        case rkControlKind::defaultPushButton:
        case rkControlKind::checkBox:
        case rkControlKind::groupBox:
            return kButtonClass;
    }
    return kStaticClass;
}

}  // namespace

rkWin32Template::rkWin32Template(const rkDialogTemplate& table)
{
    add(1);  // the extended template's version
    add(kOrdinal);
    add32(0);  // help id
    add32(0);  // extended style
    add32(dialogStyle());
    add(static_cast<std::uint16_t>(table.controls.size()));
    add(0);
    add(0);
    add(static_cast<std::uint16_t>(table.width));
    add(static_cast<std::uint16_t>(table.height));
    add(0);  // no menu
    add(0);  // the dialog class
    addText(table.caption);
    add(kFontPoints);
    add(FW_NORMAL);
    add(static_cast<std::uint16_t>(DEFAULT_CHARSET << 8));  // italic (low byte) and character set
    addText(kFontName);

    for (const rkControlTemplate& control : table.controls) {
        alignTo32();
        add32(0);  // help id
        add32(0);  // extended style
        add32(style(control));
        add(static_cast<std::uint16_t>(control.x));
        add(static_cast<std::uint16_t>(control.y));
        add(static_cast<std::uint16_t>(control.width));
        add(static_cast<std::uint16_t>(control.height));
        add32(static_cast<std::uint32_t>(control.id));
        if (const std::uint16_t ordinal = classOrdinal(control.kind)) {
            add(kOrdinal);
            add(ordinal);
        } else {
            addText(className(control.kind));
        }
        if (control.kind == rkControlKind::icon) {
            // An icon static names its icon resource in place of a text.
            add(kOrdinal);
            add(static_cast<std::uint16_t>(rkIds::resource::kMainIcon));
        } else {
            addText(control.text ? control.text : "");
        }
        add(0);  // no creation data
    }
}

const wchar_t* rkWin32Template::className(rkControlKind kind)
{
    switch (kind) {
        case rkControlKind::staticText:
        case rkControlKind::icon:
            return WC_STATICW;
        case rkControlKind::edit:
            return WC_EDITW;
        case rkControlKind::dropDownList:
            return WC_COMBOBOXW;
        case rkControlKind::listView:
            return WC_LISTVIEWW;
        case rkControlKind::pushButton:
        case rkControlKind::defaultPushButton:
        case rkControlKind::checkBox:
        case rkControlKind::groupBox:
            return WC_BUTTONW;
    }
    return WC_STATICW;
}

DWORD rkWin32Template::dialogStyle()
{
    return DS_MODALFRAME | DS_SHELLFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
}

DWORD rkWin32Template::style(const rkControlTemplate& c)
{
    // The Tab key stops where the Qt view's focus goes: one rule for both.
    const DWORD base = WS_CHILD | WS_VISIBLE | (rkDialogTables::takesFocus(c.kind) ? WS_TABSTOP : 0u);
    switch (c.kind) {
        case rkControlKind::staticText: {
            // Texts hold drive roots, which may hold an ampersand. A one-line text shortens a long root
            // in its middle, as in the Qt view; only where its table says so does it stand in the
            // middle of its height.
            DWORD style = base | SS_LEFT | SS_NOPREFIX;
            if (c.height <= kSingleLineHeight) style |= SS_PATHELLIPSIS;
            if (c.style & rkStyleVerticallyCentred) style |= SS_CENTERIMAGE;
            return style;
        }
        case rkControlKind::icon:
            return base | SS_ICON | SS_REALSIZECONTROL;
        case rkControlKind::pushButton:
            return base | BS_PUSHBUTTON;
        case rkControlKind::defaultPushButton:
            return base | BS_DEFPUSHBUTTON;
        case rkControlKind::checkBox:
            return base | BS_AUTOCHECKBOX;
        case rkControlKind::groupBox:
            return base | BS_GROUPBOX;
        case rkControlKind::edit: {
            DWORD style = base | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
            if (c.style & rkStyleNumber) style |= ES_NUMBER;
            return style;
        }
        // Drawn by the view, so that the closed list shortens a long root in its middle.
        case rkControlKind::dropDownList:
            return base | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
        case rkControlKind::listView: {
            DWORD style = base | WS_BORDER | LVS_REPORT;
            if (c.style & rkStyleSingleSelection) style |= LVS_SINGLESEL;
            if (c.style & rkStyleShowSelectionAlways) style |= LVS_SHOWSELALWAYS;
            return style;
        }
    }
    return base;
}

void rkWin32Template::add32(std::uint32_t value)
{
    add(static_cast<std::uint16_t>(value & 0xFFFF));
    add(static_cast<std::uint16_t>(value >> 16));
}

void rkWin32Template::addText(const wchar_t* text)
{
    for (; *text; ++text) add(static_cast<std::uint16_t>(*text));
    add(0);
}

void rkWin32Template::addText(const char* utf8)
{
    addText(rkPlatformWin32::wide(utf8).c_str());
}

void rkWin32Template::alignTo32()
{
    // The vector's storage is aligned for any scalar, so an even word index is a DWORD boundary.
    if (words_.size() % 2) add(0);
}
