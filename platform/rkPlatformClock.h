#pragma once

#include <cstdint>

// The calendar clock and the local wall-clock time.
namespace rkPlatformClock {

struct CalendarTime {
    std::int64_t seconds;       // since 1970, as time() gives it
    std::int32_t milliseconds;  // 0 to 999, from the same reading
};

struct LocalTime {
    int year;
    int month;      // 1 to 12
    int dayOfWeek;  // 0 is Sunday
    int day;        // 1 to 31
    int hour;
    int minute;
    int second;
    int milliseconds;
};

CalendarTime calendarNow();
// Local time in the machine's time zone.
LocalTime localNow();

// Tests replace the local time to cross a minute or midnight; nullptr restores the real clock.
using LocalTimeSource = LocalTime (*)();
void setLocalTimeSource(LocalTimeSource source);

}  // namespace rkPlatformClock
