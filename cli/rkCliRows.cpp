#include "cli/rkCliRows.h"

#include <algorithm>
#include <array>

namespace rkCliRows {

std::vector<std::string> aligned(const std::vector<rkThroughputRun::Row>& rows)
{
    const auto& headings = rkThroughputRun::columnHeadings();
    std::array<std::size_t, rkThroughputRun::kColumns> widths{};
    for (int c = 0; c < rkThroughputRun::kColumns; ++c) {
        widths[c] = std::string(headings[c]).size();
        for (const auto& row : rows) widths[c] = std::max(widths[c], row.columns[c].size());
    }
    const auto format = [&](auto cell) {
        std::string text;
        for (int c = 0; c < rkThroughputRun::kColumns; ++c) {
            std::string value = cell(c);
            if (c + 1 < rkThroughputRun::kColumns) value.resize(widths[c] + 2, ' ');
            text += value;
        }
        return text;
    };
    std::vector<std::string> lines{format([&](int c) { return std::string(headings[c]); })};
    for (const auto& row : rows) lines.push_back(format([&](int c) { return row.columns[c]; }));
    return lines;
}

std::vector<std::string> tabSeparated(const std::vector<rkThroughputRun::Row>& rows)
{
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        std::string text;
        for (int c = 0; c < rkThroughputRun::kColumns; ++c) text += (c ? "\t" : "") + row.columns[c];
        lines.push_back(text);
    }
    return lines;
}

}  // namespace rkCliRows
