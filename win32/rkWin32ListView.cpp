/*
 * Fills a report-style list control through window messages: columns first, then rows, then widths
 * fitted to both. Strings are widened into local buffers that only have to live through each
 * SendMessage call. Fitting measures what the list holds at that moment, so it belongs after the
 * rows are in place; replacing the columns also empties the list.
 */
#include "win32/rkWin32ListView.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "platform/rkPlatformWin32_win32.h"

namespace {

// The margins the list view draws beside a heading's text, which its string width leaves out.
constexpr int kHeadingMargin = 16;

// Zero when the list has no header, so that a loop over the columns does nothing.
int columnCount(HWND list)
{
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

}  // namespace

void rkWin32SetColumns(HWND list, const std::vector<rkListColumn>& columns)
{
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    // The remaining columns move up after each deletion, so deleting index 0 until the message
    // fails removes them all.
    while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
    }
    // Whole rows select, as in the Qt view.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        std::wstring heading = rkPlatformWin32::wide(columns[i].heading);
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = columns[i].width;
        column.pszText = heading.data();
        column.iSubItem = static_cast<int>(i);
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

void rkWin32SetRows(HWND list, const std::vector<rkListRow>& rows)
{
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t cell = 0; cell < rows[row].size(); ++cell) {
            std::wstring text = rkPlatformWin32::wide(rows[row][cell].text);
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = static_cast<int>(row);
            item.iSubItem = static_cast<int>(cell);
            item.pszText = text.data();
            // The first cell creates the item; the others set text on an item that must exist
            // already, so the cells go in from left to right.
            if (cell == 0)
                SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            else
                SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        }
    }
}

void rkWin32FitColumns(HWND list, const std::vector<rkListColumn>& columns)
{
    // The smaller count guards both sides: neither a column the list lacks nor an entry past the
    // end of `columns` is touched.
    const int count = std::min(columnCount(list), static_cast<int>(columns.size()));
    for (int column = 0; column < count; ++column) {
        wchar_t heading[256] = {};
        LVCOLUMNW query{};
        query.mask = LVCF_TEXT;
        query.pszText = heading;
        query.cchTextMax = static_cast<int>(std::size(heading));
        SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&query));
        const int headingWidth =
            static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(heading))) +
            kHeadingMargin;
        // The list measures its own cells; a list without rows measures nothing.
        SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), LVSCW_AUTOSIZE);
        const int cellsWidth = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
        // With a heading of 50 pixels and cells of 120, max(50 + 16, 120) passes 120 to
        // fittedWidth, whose result replaces the automatic width set above.
        const int width = columns[static_cast<std::size_t>(column)].fittedWidth(std::max(headingWidth, cellsWidth));
        SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width);
    }
}
