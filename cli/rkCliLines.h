#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "cli/rkCliConsole.h"

// Prints the lines of a progress display that a report has changed, skipping emptied ones.
template <std::size_t N>
void rkCliPrintChangedLines(rkCliConsole& console, const std::array<std::string, N>& before,
                            const std::array<std::string, N>& after)
{
    for (std::size_t i = 0; i < N; ++i)
        if (after[i] != before[i] && !after[i].empty()) console.line(after[i]);
}
