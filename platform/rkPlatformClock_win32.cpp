#include "platform/rkPlatformClock.h"

#include <windows.h>

#include <atomic>

namespace rkPlatformClock {

namespace {

std::atomic<LocalTimeSource> localSource{nullptr};
std::atomic<CalendarSource> calendarSource{nullptr};

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochIn100ns = 116444736000000000LL;

}  // namespace

CalendarTime calendarNow()
{
    if (const CalendarSource source = calendarSource.load(std::memory_order_acquire)) return source();
    FILETIME now;
    ::GetSystemTimePreciseAsFileTime(&now);
    const std::int64_t ticks =
        ((static_cast<std::int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime) - kUnixEpochIn100ns;
    return {ticks / 10000000, static_cast<std::int32_t>(ticks % 10000000 / 10000)};
}

LocalTime localNow()
{
    if (const LocalTimeSource source = localSource.load(std::memory_order_acquire)) return source();
    // The writer asks once per frame; converting to local time only when the second changes keeps
    // the time-zone look-up off that path. Time zones differ from UTC by whole minutes, so the
    // millisecond is the system time's.
    thread_local std::uint64_t cachedSecond = ~0ull;
    thread_local SYSTEMTIME cached{};
    thread_local int cachedOffset = 0;
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    const std::uint64_t ticks = static_cast<std::uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
    if (ticks / 10000000 != cachedSecond) {
        SYSTEMTIME utc;
        if (!::FileTimeToSystemTime(&now, &utc) || !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &cached))
            ::GetLocalTime(&cached);
        // The offset is what separates the local reading from the UTC one of the same moment.
        FILETIME local;
        cachedOffset = 0;
        if (::SystemTimeToFileTime(&cached, &local)) {
            const std::int64_t localTicks =
                static_cast<std::int64_t>(static_cast<std::uint64_t>(local.dwHighDateTime) << 32 | local.dwLowDateTime);
            const std::int64_t wholeSeconds = static_cast<std::int64_t>(ticks / 10000000);
            cachedOffset = static_cast<int>((localTicks / 10000000 - wholeSeconds) / 60);
        }
        cachedSecond = ticks / 10000000;
    }
    return {cached.wYear, cached.wMonth,  cached.wDayOfWeek, cached.wDay,
            cached.wHour, cached.wMinute, cached.wSecond,    static_cast<int>(ticks / 10000 % 1000),
            cachedOffset};
}

std::int64_t monotonicMs()
{
    static const std::int64_t frequency = [] {
        LARGE_INTEGER value;
        ::QueryPerformanceFrequency(&value);
        return static_cast<std::int64_t>(value.QuadPart);
    }();
    LARGE_INTEGER counter;
    ::QueryPerformanceCounter(&counter);
    return counter.QuadPart / frequency * 1000 + counter.QuadPart % frequency * 1000 / frequency;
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
