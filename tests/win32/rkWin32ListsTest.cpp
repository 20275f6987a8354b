/*
 * Tests how long drive roots and cell details are shown in lists and drop-downs without changing
 * the stored text. The list tests fill a real list view, ask the window for the tooltip at a
 * cell's middle point, and compare the drawn text with the text the control holds. The drop-down
 * test measures the shortening function directly, then checks that the main window's source list
 * still hands out the whole root.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkListedDrives.h"
#include "dialogs/rkLogicTestResult.h"
#include "drives/rkTestMode.h"
#include "rkWin32TestSupport.h"
#include "support/rkTestFolder.h"
#include "platform/rkPlatformWin32_win32.h"
#include "win32/rkWin32DropDown.h"
#include "win32/rkWin32MainWindow.h"
#include "win32/rkWin32TestResultView.h"

namespace {

namespace ids = rkIds::testResult;

POINT middleOfCell(HWND list, int row, int column)
{
    RECT cell{};
    // LVM_GETSUBITEMRECT reads its request from the rectangle it later fills: top carries the
    // column index and left the part wanted. Both must be set before the call and hold coordinates
    // after it.
    cell.top = column;
    cell.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    // The bounds of column 0 span the whole row; its own part begins at the row's left.
    if (column == 0) cell.right = cell.left + static_cast<LONG>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    return {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
}

}  // namespace

// Every cell of a list shows its own tooltip, as in the Qt program: its whole text, or what the
// table has no room for (the sustained rate beside an average, the reason beside a verdict).
TEST(rkWin32Lists, EachCellShowsItsOwnTooltip)
{
    rkTestFolder drive;
    // The one drive is marked ignored, so the dialog's logic runs without writing to it and the
    // rows below can be made up by hand.
    std::vector<rkDriveConfig> plan{rkPlanSlot(drive.root(), 1, 32, true)};
    rkWin32TestResultView view;
    view.setLogic(std::make_unique<rkLogicTestResult>(view, rkTestSettings{plan, 1, rkTestMode::write}));
    ASSERT_NE(view.create(nullptr, true), nullptr);
    rkThroughputRun::Row failed;
    failed.columns = {"1",  "/mnt/a/", "1100.000 MB/s", "1379.463 MB/s", "1016.904 MB/s", "Problem", "--", "--",
                      "--", "--"};
    failed.write.measured = true;
    failed.write.sustainedMBps = 12.5;
    failed.write.reason = "Writing to the drive failed";
    // The copy differs in its number and root alone, so its column 9 is still "--". The new root
    // has 5 + 100 + 1 = 106 characters, too long for the capped column.
    rkThroughputRun::Row second = failed;
    second.columns[0] = "2";
    second.columns[1] = "/mnt/" + std::string(100, 'b') + "/";
    std::vector<rkListRow> rows{rkLogicTestResult::cellsOf(failed), rkLogicTestResult::cellsOf(second)};
    view.setRows(ids::kRateList, rows);

    const HWND list = GetDlgItem(view.window(), ids::kRateList);
    const HWND tips = view.cellTips(ids::kRateList);
    ASSERT_NE(tips, nullptr);
    // A single tool covers the whole list, so the text has to be chosen by the point under the
    // pointer rather than registered per cell.
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
    struct Case {
        int row;
        int column;
        std::string tip;
    };
    const Case cases[] = {
        {0, 1, "/mnt/a/"},
        {0, 4, "1016.904 MB/s\nSustained: 12.500 MB/s"},
        {0, 5, "Problem: Writing to the drive failed"},
        {1, 1, second.columns[1]},
        {1, 9, "--"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.cellToolTip(ids::kRateList, middleOfCell(list, c.row, c.column)), c.tip)
            << c.row << "," << c.column;
    // A point 2000 pixels down hits no row, and the answer is then an empty text, not the tip of
    // the nearest row.
    EXPECT_EQ(view.cellToolTip(ids::kRateList, POINT{2, 2000}), "") << "below the last row";

    // The capped Drive column shows a long root with both its ends; the cell keeps it whole.
    const std::wstring longRoot = rkPlatformWin32::wide(second.columns[1]);
    // Two texts are compared from here on: what is drawn, with an ellipsis between "/mnt/" and the
    // last three characters "bb/", and what the list stores, which must stay complete for whoever
    // reads the cell.
    const std::wstring shown = view.shownCellText(ids::kRateList, 1, 1);
    EXPECT_NE(shown.find(L'\u2026'), std::wstring::npos);
    EXPECT_LT(shown.size(), longRoot.size());
    EXPECT_EQ(shown.substr(0, 5), L"/mnt/");
    EXPECT_EQ(shown.substr(shown.size() - 3), longRoot.substr(longRoot.size() - 3));
    EXPECT_EQ(rkWin32CellText(list, 1, 1), second.columns[1]);
    EXPECT_EQ(view.shownCellText(ids::kRateList, 0, 1), L"/mnt/a/") << "a short root shows whole";
    EXPECT_EQ(view.shownCellText(ids::kRateList, 0, 4), L"1016.904 MB/s")
        << "columns without a cap draw as the list does";
    EXPECT_LE(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), rkDriveColumnMaxWidth);
}

// Adds the one listed drive by accepting the configuration dialog as it opens, then expects that
// drive's root as the tooltip of column 1. The script comes before the click because the dialog
// has to be answered while the click is being handled.
TEST(rkWin32Lists, TheMainWindowsDriveListHasCellTooltips)
{
    rkListedDrives drives(1);
    rkWin32Answers answers;
    rkWin32MainWindow window;
    const HWND main = window.create(nullptr, true);
    ASSERT_NE(main, nullptr);
    rkWin32Script script;
    script.then("Drive Configuration", [](HWND dialog) { rkWin32Click(dialog, rkIds::kOk); });
    rkWin32Click(main, rkIds::mainWindow::kAddDrive);
    ASSERT_TRUE(script.finished());
    const HWND list = GetDlgItem(main, rkIds::mainWindow::kConfigList);
    ASSERT_EQ(rkWin32RowCount(list), 1);
    EXPECT_NE(window.cellTips(rkIds::mainWindow::kConfigList), nullptr);
    EXPECT_EQ(window.cellToolTip(rkIds::mainWindow::kConfigList, middleOfCell(list, 0, 1)), drives.root(0));
}

// A closed drop-down list keeps both ends of a long root, as the Qt program does; its items stay
// whole for everything that reads them.
TEST(rkWin32Lists, AClosedDropDownShortensALongRootInItsMiddle)
{
    const HDC context = GetDC(nullptr);
    // Measures with the same device context that is passed to the shortening function, so both use
    // the same font and the limits can be compared exactly.
    const auto widthOf = [context](const std::wstring& text) {
        SIZE size{};
        GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    // The root has 97 characters, far too wide for even the largest limit of 240 pixels, so each
    // width must give an ellipsis; at 60 pixels the drive "Z:\" and the closing backslash must
    // still be there.
    const std::wstring root = L"Z:\\recording-array-07\\" + std::wstring(60, L'x') + L"\\video-store-1\\";
    for (const int width : {60, 120, 240}) {
        const std::wstring shown = rkWin32ShortenedInMiddle(context, root, width);
        EXPECT_LE(widthOf(shown), width) << width;
        EXPECT_NE(shown.find(L'\u2026'), std::wstring::npos) << width;
        EXPECT_EQ(shown.substr(0, 3), root.substr(0, 3)) << width;
        EXPECT_EQ(shown.back(), L'\\') << width << ": the end of the root stays in sight";
        EXPECT_LT(shown.size(), root.size());
    }
    EXPECT_EQ(rkWin32ShortenedInMiddle(context, L"C:\\", 60), L"C:\\") << "what fits stays whole";
    ReleaseDC(nullptr, context);

    rkListedDrives drives(2);
    rkWin32MainWindow window;
    const HWND main = window.create(nullptr, true);
    ASSERT_NE(main, nullptr);
    const HWND source = GetDlgItem(main, rkIds::mainWindow::kSourceList);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(source, GWL_STYLE));
    // Owner drawing lets the program paint the shortened text itself. CBS_HASSTRINGS makes the
    // control keep the strings all the same; without it CB_GETLBTEXT would return the item's data
    // value instead of its text.
    EXPECT_NE(style & CBS_OWNERDRAWFIXED, 0u);
    EXPECT_NE(style & CBS_HASSTRINGS, 0u);
    wchar_t first[MAX_PATH] = {};
    SendMessageW(source, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_EQ(std::wstring(first), rkPlatformWin32::wide(drives.root(0)));
}
