#pragma once

#include <cstdint>
#include <span>
#include <string>

// A length a throughput test may have, with the words the main window's list shows for it. The
// command line takes the same minutes, so the table is the one place that decides them.
struct rkTestDuration {
    std::uint32_t minutes;
    const char* label;

    // Shortest first.
    static std::span<const rkTestDuration> all();
    static bool allowed(std::uint32_t minutes);
    // The minutes as a sentence lists them: "1, 2, 5, 10, 30 or 60".
    static std::string minutesList();
};
