/*
 * Reads the system clocks through clock_gettime, unless a substitute source is installed.
 * calendarNow and localNow load their atomic source pointer on each call, so a source set on one
 * thread reaches the others without a lock; monotonicMs has no such override. localNow also keeps
 * a broken-down time per thread, so threads share no cached state.
 */
#include "platform/rkPlatformClock.h"

#include <time.h>

#include <atomic>

namespace rkPlatformClock {

namespace {

std::atomic<LocalTimeSource> localSource{nullptr};
std::atomic<CalendarSource> calendarSource{nullptr};

timespec readRealtime()
{
    timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return ts;
}

}  // namespace

CalendarTime calendarNow()
{
    if (const CalendarSource source = calendarSource.load(std::memory_order_acquire)) return source();
    const timespec ts = readRealtime();
    return {static_cast<std::int64_t>(ts.tv_sec), static_cast<std::int32_t>(ts.tv_nsec / 1000000)};
}

LocalTime localNow()
{
    if (const LocalTimeSource source = localSource.load(std::memory_order_acquire)) return source();

    // The writer asks once per frame; converting to local time only when the second changes keeps
    // the time-zone look-up off that path.
    thread_local time_t cachedSecond = -1;
    thread_local tm cachedTm{};
    const timespec ts = readRealtime();
    if (ts.tv_sec != cachedSecond) {
        localtime_r(&ts.tv_sec, &cachedTm);
        cachedSecond = ts.tv_sec;
    }
    // tm counts years from 1900 and months from 0, and tm_gmtoff is in seconds: 7200 becomes 120
    // minutes. The milliseconds come from the fresh reading, as the cache holds whole seconds
    // only.
    return {cachedTm.tm_year + 1900,
            cachedTm.tm_mon + 1,
            cachedTm.tm_wday,
            cachedTm.tm_mday,
            cachedTm.tm_hour,
            cachedTm.tm_min,
            cachedTm.tm_sec,
            static_cast<int>(ts.tv_nsec / 1000000),
            static_cast<int>(cachedTm.tm_gmtoff / 60)};
}

std::int64_t monotonicMs()
{
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // 12 s and 345678901 ns give 12345.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void setCalendarSource(CalendarSource source)
{
    calendarSource.store(source, std::memory_order_release);
}

void setLocalTimeSource(LocalTimeSource source)
{
    localSource.store(source, std::memory_order_release);
}

}  // namespace rkPlatformClock
