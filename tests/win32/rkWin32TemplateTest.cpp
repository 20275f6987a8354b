/*
 * Creates each dialog from its table and compares the real windows with the table's entries. One
 * test checks class, id, place and size, the other the styles of each kind of control and the
 * dialog's font. Both pair the child windows with the table's controls by position, so they depend
 * on the children being listed in the order in which they were created.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cwctype>
#include <string>
#include <vector>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkDialogTables.h"
#include "rkWin32TestSupport.h"
#include "win32/rkWin32DialogView.h"

namespace {

// Holds addresses, not copies. The style test picks out the validation dialog by comparing
// addresses, so each table function has to return the same object on every call.
const std::vector<const rkDialogTemplate*>& everyTable()
{
    static const std::vector<const rkDialogTemplate*> tables{
        &rkDialogTables::about(),         &rkDialogTables::mainWindow(), &rkDialogTables::driveConfig(),
        &rkDialogTables::validation(),    &rkDialogTables::testResult(), &rkDialogTables::fileCopy(),
        &rkDialogTables::recordingCheck()};
    return tables;
}

// The dialog manager creates the controls in template order, and GetWindow walks the siblings in
// that order, so child i belongs to controls[i]. Only direct children are met; windows inside a
// control are not counted.
std::vector<HWND> childrenInOrder(HWND dialog)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// Windows treats class names without regard to case and may report another spelling than the
// template used, so both sides are lowered before they are compared.
std::wstring lower(std::wstring text)
{
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

std::wstring classOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return lower(name);
}

// GetWindowRect answers in screen coordinates, while the table counts from the corner of the
// dialog's client area.
RECT inDialog(HWND dialog, HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    // A RECT is laid out as two points, hence the count of 2: both corners are converted in one
    // call.
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace

TEST(rkWin32Template, EveryControlStandsWhereItsTableSaysInPixels)
{
    for (const rkDialogTemplate* table : everyTable()) {
        SCOPED_TRACE(table->caption);
        rkWin32DialogView view(*table);
        const HWND dialog = view.create(nullptr, false);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(rkWin32Text(dialog), table->caption);

        // The table's size is that of the client area in dialog units. MapDialogRect scales by the
        // dialog's font: with base units of 6 by 13 pixels, a width of 200 becomes 200 * 6 / 4 =
        // 300 and a height of 80 becomes 80 * 13 / 8 = 130.
        RECT size{0, 0, table->width, table->height};
        MapDialogRect(dialog, &size);
        RECT client;
        GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, size.right);
        EXPECT_EQ(client.bottom, size.bottom);

        const std::vector<HWND> children = childrenInOrder(dialog);
        // Fatal, because the loop indexes the table with the child's number and would read past
        // its end if there were more children.
        ASSERT_EQ(children.size(), table->controls.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            const rkControlTemplate& control = table->controls[i];
            SCOPED_TRACE(control.text ? control.text : "(no text)");
            EXPECT_EQ(classOf(children[i]), lower(rkWin32Template::className(control.kind)));
            EXPECT_EQ(GetDlgCtrlID(children[i]), control.id);
            // Place and size convert each on its own, as the dialog manager converts them.
            RECT expected{control.x, control.y, control.width, control.height};
            // Here right and bottom carry width and height, not edges, and rounding makes that
            // matter. With a base unit of 6, x 7 gives 11 and width 51 gives 77; converting the
            // edge 58 to 87 and subtracting 11 would give 76.
            MapDialogRect(dialog, &expected);
            const RECT actual = inDialog(dialog, children[i]);
            EXPECT_EQ(actual.left, expected.left);
            EXPECT_EQ(actual.top, expected.top);
            EXPECT_EQ(actual.right - actual.left, expected.right);
            // A closed drop-down list is as high as its font makes it; the table's height is the
            // list's when it opens.
            if (control.kind != rkControlKind::dropDownList) {
                EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
            }
        }
    }
}

TEST(rkWin32Template, ControlsHaveTheStylesOfTheirKindAndTheDialogItsFont)
{
    for (const rkDialogTemplate* table : everyTable()) {
        SCOPED_TRACE(table->caption);
        rkWin32DialogView view(*table);
        const HWND dialog = view.create(nullptr, false);
        ASSERT_NE(dialog, nullptr);

        LOGFONTW font{};
        // If the dialog has no font of its own, WM_GETFONT returns null, nothing is filled in, and
        // the height of 0 fails the next check.
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof(font), &font);
        const HDC screen = GetDC(nullptr);
        // The height of an 8 point font in pixels: at 96 dots per inch 8 * 96 / 72 rounds to 11. A
        // font made by character height has it negative, hence the absolute value.
        EXPECT_EQ(std::abs(font.lfHeight), MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72));
        ReleaseDC(nullptr, screen);

        const std::vector<HWND> children = childrenInOrder(dialog);
        ASSERT_EQ(children.size(), table->controls.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            const rkControlTemplate& control = table->controls[i];
            const auto style = static_cast<DWORD>(GetWindowLongPtrW(children[i], GWL_STYLE));
            SCOPED_TRACE(control.id);
            switch (control.kind) {
                case rkControlKind::checkBox:
                    // Button types are numbers in the low bits, not separate flags, so they are
                    // masked out and compared as a whole.
                    EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(BS_AUTOCHECKBOX));
                    break;
                case rkControlKind::groupBox:
                    EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(BS_GROUPBOX));
                    break;
                case rkControlKind::defaultPushButton:
                    // The low word of the answer is the id of the default button; the high word
                    // only says that there is one.
                    EXPECT_EQ(LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)), control.id);
                    break;
                case rkControlKind::pushButton:
                    EXPECT_NE(LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)), control.id);
                    break;
                case rkControlKind::edit:
                    // The table's flags and the window's are different bits, so each is reduced to
                    // a yes or no before they are compared.
                    EXPECT_EQ((style & ES_NUMBER) != 0, (control.style & rkStyleNumber) != 0);
                    break;
                case rkControlKind::dropDownList:
                    // The combo box types are 1, 2 and 3 in the lowest two bits. Testing for
                    // single bits would not tell a drop-down list, 3, from the other two.
                    EXPECT_EQ(style & 3u, static_cast<DWORD>(CBS_DROPDOWNLIST));
                    break;
                case rkControlKind::listView:
                    EXPECT_EQ(style & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
                    EXPECT_EQ((style & LVS_SINGLESEL) != 0, (control.style & rkStyleSingleSelection) != 0);
                    EXPECT_EQ((style & LVS_SHOWSELALWAYS) != 0, (control.style & rkStyleShowSelectionAlways) != 0);
                    break;
                case rkControlKind::icon:
                    EXPECT_EQ(style & SS_TYPEMASK, static_cast<DWORD>(SS_ICON));
                    // The style alone does not show that a picture was loaded; a handle does.
                    EXPECT_NE(SendMessageW(children[i], STM_GETICON, 0, 0), 0);
                    break;
                case rkControlKind::staticText: {
                    // Without this style an ampersand in the text would vanish and underline the
                    // next character.
                    EXPECT_NE(style & SS_NOPREFIX, 0u);
                    // Only the validation dialog's lines below its header stand in the middle of their height.
                    const bool centred =
                        table == &rkDialogTables::validation() && control.id != rkIds::validation::kHeader;
                    EXPECT_EQ((style & SS_CENTERIMAGE) != 0, centred);
                    break;
                }
            }
        }
    }
}
