#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "cli/rkCliConsole.h"

// Prints the lines of a progress display that a report has changed, skipping emptied ones; only
// lines from `first` up to (not including) `last` when a caller keeps some back.
template <std::size_t N>
void rkCliPrintChangedLines(rkCliConsole& console, const std::array<std::string, N>& before,
                            const std::array<std::string, N>& after, std::size_t first = 0, std::size_t last = N)
{
    for (std::size_t i = first; i < last && i < N; ++i)
        if (after[i] != before[i] && !after[i].empty()) console.line(after[i]);
}
