#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a timed test asks of the steps before its timed phase.
struct rkPreRunOptions {
    // 0: the drives are tested as they are.
    std::uint32_t fillPercent = 0;
    // The placeholders are written where the file system cannot reserve their space.
    bool fillWrite = false;
    // The timed phase begins then, however soon validation is done; as the user wrote it too.
    std::optional<std::chrono::system_clock::time_point> startAt;
    std::string startAtText;
    // The days each drive (its root) should hold, where asked.
    std::vector<std::pair<std::string, std::uint32_t>> retentionDays;
    // Where given, a stop of these steps alone (a dialog's "Abort"), besides the program's own stop
    // request; it outlives the steps.
    const std::atomic<bool>* stop = nullptr;
};
