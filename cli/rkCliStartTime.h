#pragma once

#include <chrono>
#include <optional>
#include <string>

// The moment a timed phase is to begin (--start-at), so that hosts sharing storage measure the
// same seconds: an ISO 8601 date and time (2026-12-16T22:30:00Z, with an offset such as +01:00,
// or without one for this machine's local time; seconds and their fraction optional) or seconds
// since the epoch (1797460200).
namespace rkCliStartTime {

using Clock = std::chrono::system_clock;

// How far ahead a start may lie.
inline constexpr auto kLongestWait = std::chrono::hours(24);

// Nothing for a text that names no valid moment.
std::optional<Clock::time_point> parse(const std::string& text);
// The moment, when it lies after `now` and no more than a day ahead; otherwise an rkCliUsageError.
Clock::time_point check(const std::string& text, Clock::time_point now);

}  // namespace rkCliStartTime
