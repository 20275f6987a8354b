#include "platform/rkPlatformClock.h"

#include <gtest/gtest.h>

TEST(rkPlatformClock, CalendarStampsNeverRunBackwardsAcrossAChangeOfSecond)
{
    // Seconds and milliseconds read apart could put a stamp taken as the second changes a whole
    // second early; taken from one reading, successive stamps never go back. Runs until two
    // changes of second have been crossed.
    const auto totalMs = [](const rkPlatformClock::CalendarTime& t) { return t.seconds * 1000 + t.milliseconds; };
    rkPlatformClock::CalendarTime previous = rkPlatformClock::calendarNow();
    int changes = 0;
    while (changes < 2) {
        const rkPlatformClock::CalendarTime now = rkPlatformClock::calendarNow();
        ASSERT_GE(now.milliseconds, 0);
        ASSERT_LE(now.milliseconds, 999);
        ASSERT_GE(totalMs(now), totalMs(previous));
        if (now.seconds != previous.seconds) ++changes;
        previous = now;
    }
}
