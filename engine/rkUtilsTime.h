#pragma once

#include <cstdint>

// A time stamp: calendar seconds and the millisecond within that second.
class rkUtilsTime {
public:
    rkUtilsTime() { markNow(); }
    rkUtilsTime(std::int64_t seconds, std::int32_t milliseconds)
        : seconds(seconds), milliseconds(milliseconds) {}
    virtual ~rkUtilsTime() = default;
    rkUtilsTime(const rkUtilsTime&) = default;
    rkUtilsTime& operator=(const rkUtilsTime&) = default;

    // Both fields come from one reading of the clock: two readings could put a stamp taken as
    // the second changes a whole second early.
    void markNow();
    // Elapsed milliseconds, wrapped to 32 bits like the product's arithmetic.
    std::int32_t millisecondsSince(const rkUtilsTime& earlier) const;

    // The stamp as one number, so that it can be kept in a single atomic.
    std::int64_t totalMilliseconds() const { return seconds * 1000 + milliseconds; }
    static rkUtilsTime fromTotalMilliseconds(std::int64_t total);

    std::int64_t seconds = 0;
    std::int32_t milliseconds = 0;
};
