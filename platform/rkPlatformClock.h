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
    // East of UTC, as the time zone stood at that moment (summer time included).
    int utcOffsetMinutes = 0;
};

CalendarTime calendarNow();
// Milliseconds on a clock that only ever moves forward and that no change of the system time
// moves: every rate, window, duration and progress is measured on it.
std::int64_t monotonicMs();
// Local time in the machine's time zone.
LocalTime localNow();

// Tests replace the local time to cross a minute or midnight; nullptr restores the real clock.
using LocalTimeSource = LocalTime (*)();
void setLocalTimeSource(LocalTimeSource source);
// Tests step the calendar clock to show that no figure depends on it; nullptr restores it.
using CalendarSource = CalendarTime (*)();
void setCalendarSource(CalendarSource source);

}  // namespace rkPlatformClock
