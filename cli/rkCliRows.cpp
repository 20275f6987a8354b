/*
 * Turns throughput rows into lines of text for the terminal, for scripts and for the closing
 * verdicts. The two table forms take their texts from cells(), so widths are measured on the
 * escaped drive path, the one that is printed. The verdict lines read the row's figures directly
 * and therefore escape the drive and the reason themselves.
 */
#include "cli/rkCliRows.h"

#include <algorithm>
#include <array>

#include "cli/rkCliEscape.h"
#include "cli/rkCliUtf8.h"
#include "common/rkUtilsFormat.h"

namespace {

// The row's texts with the drive's path escaped, so that a row stays one line of its columns.
std::array<std::string, rkThroughputRun::kColumns> cells(const rkThroughputRun::Row& row)
{
    auto columns = row.columns;
    columns[rkThroughputRun::kDriveColumn] = rkCliEscaped(columns[rkThroughputRun::kDriveColumn]);
    return columns;
}

}  // namespace

namespace rkCliRows {

std::vector<std::string> aligned(const std::vector<rkThroughputRun::Row>& rows)
{
    const auto& headings = rkThroughputRun::columnHeadings();
    std::vector<std::array<std::string, rkThroughputRun::kColumns>> table;
    for (const auto& row : rows) table.push_back(cells(row));
    std::array<std::size_t, rkThroughputRun::kColumns> widths{};
    for (int c = 0; c < rkThroughputRun::kColumns; ++c) {
        widths[c] = rkCliUtf8::characterCount(headings[c]);
        for (const auto& columns : table) widths[c] = std::max(widths[c], rkCliUtf8::characterCount(columns[c]));
    }
    // Headings and rows share this one layout, with `cell` supplying the text of a column. Each
    // width is the maximum over the heading and all cells, so the unsigned subtraction cannot
    // wrap: in a column of width 6, a value of 4 characters gets 6 + 2 - 4 = 4 spaces. The last
    // column is left unpadded, so padding adds no trailing blanks.
    const auto format = [&](auto cell) {
        std::string text;
        for (int c = 0; c < rkThroughputRun::kColumns; ++c) {
            std::string value = cell(c);
            // Padded by characters, not bytes: "kaméra" takes six places on the terminal, not seven.
            if (c + 1 < rkThroughputRun::kColumns) value.append(widths[c] + 2 - rkCliUtf8::characterCount(value), ' ');
            text += value;
        }
        return text;
    };
    std::vector<std::string> lines{format([&](int c) { return std::string(headings[c]); })};
    for (const auto& columns : table) lines.push_back(format([&](int c) { return columns[c]; }));
    return lines;
}

std::vector<std::string> tabSeparated(const std::vector<rkThroughputRun::Row>& rows)
{
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        const auto columns = cells(row);
        std::string text;
        for (int c = 0; c < rkThroughputRun::kColumns; ++c) text += (c ? "\t" : "") + columns[c];
        lines.push_back(text);
    }
    return lines;
}

std::vector<std::string> verdicts(const std::vector<rkThroughputRun::Row>& judged)
{
    std::vector<std::string> lines;
    for (const auto& row : judged) {
        const auto add = [&](const char* name, const rkThroughputRun::Direction& d) {
            // A direction that was not measured gives no line, so a drive yields zero, one or two.
            if (!d.measured) return;
            // A reason makes the verdict a "Problem" even when `ok` is set.
            const std::string verdict =
                d.reason.empty() ? (d.ok ? "OK" : "Problem") : "Problem (" + rkCliEscaped(d.reason) + ")";
            lines.push_back(rkFormat("%s on %s: %s; need %.3f MB/s, average %.3f MB/s, sustained %.3f MB/s", name,
                                     rkCliEscaped(row.drive).c_str(), verdict.c_str(), row.expectedMBps, d.averageMBps,
                                     d.sustainedMBps));
        };
        add("Write", row.write);
        add("Read", row.read);
    }
    return lines;
}

}  // namespace rkCliRows
