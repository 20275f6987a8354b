/*
 * Takes clock stamps, measures between them and rebuilds one from its single number.
 */
#include "engine/rkUtilsTime.h"

#include "platform/rkPlatformClock.h"

void rkUtilsTime::markNow()
{
    const rkPlatformClock::CalendarTime now = rkPlatformClock::calendarNow();
    seconds = now.seconds;
    milliseconds = now.milliseconds;
}

std::int32_t rkUtilsTime::millisecondsSince(const rkUtilsTime& earlier) const
{
    // From 4 s 900 ms to 5 s 100 ms: 1000 - 800 = 200.
    const std::int64_t elapsed = (seconds - earlier.seconds) * 1000 +
                                 (static_cast<std::int64_t>(milliseconds) - earlier.milliseconds);
    return static_cast<std::int32_t>(elapsed);
}

rkUtilsTime rkUtilsTime::fromTotalMilliseconds(std::int64_t total)
{
    std::int64_t secs = total / 1000;
    std::int64_t ms = total % 1000;
    // Division rounds toward zero: -1 gives 0 s and -1 ms, which becomes -1 s and 999 ms.
    if (ms < 0) {
        ms += 1000;
        secs -= 1;
    }
    return rkUtilsTime(secs, static_cast<std::int32_t>(ms));
}
