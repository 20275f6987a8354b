#include "engine/rkUtilsTime.h"

#include <gtest/gtest.h>

#include "common/rkUtilsFormat.h"

TEST(rkUtilsTime, MillisecondsSinceCombinesBothFields)
{
    struct Case {
        rkUtilsTime later, earlier;
        std::int32_t expected;
    };
    const Case cases[] = {
        {{100, 250}, {100, 0}, 250},
        {{101, 10}, {100, 990}, 20},
        {{110, 0}, {100, 0}, 10000},
        {{100, 0}, {101, 500}, -1500},
    };
    for (const auto& c : cases) EXPECT_EQ(c.later.millisecondsSince(c.earlier), c.expected);
}

TEST(rkUtilsTime, StampsNeverRunBackwardsAcrossAChangeOfSecond)
{
    // Seconds and milliseconds read apart could put a stamp taken as the second changes a whole
    // second early; taken from one reading, successive stamps never go back. Runs until two
    // changes of second have been crossed.
    rkUtilsTime previous;
    int changes = 0;
    while (changes < 2) {
        const rkUtilsTime now;
        ASSERT_GE(now.milliseconds, 0);
        ASSERT_LE(now.milliseconds, 999);
        ASSERT_GE(now.millisecondsSince(previous), 0);
        if (now.seconds != previous.seconds) ++changes;
        previous = now;
    }
}

TEST(rkUtilsTime, RoundTripsThroughOneNumber)
{
    const rkUtilsTime t(1460000000, 987);
    const rkUtilsTime back = rkUtilsTime::fromTotalMilliseconds(t.totalMilliseconds());
    EXPECT_EQ(back.seconds, t.seconds);
    EXPECT_EQ(back.milliseconds, t.milliseconds);
}

TEST(rkFormat, KeepsPrintfPaddingAndSigns)
{
    EXPECT_EQ(rkFormat("%.3d", 59), "059");
    EXPECT_EQ(rkFormat("%.3d", 3599), "3599");
    EXPECT_EQ(rkFormat("%.3d", -1), "-001");
    EXPECT_EQ(rkFormat("%.3f MB/s", 17.6), "17.600 MB/s");
    EXPECT_EQ(rkFormat("%s", std::string(1000, 'x').c_str()).size(), 1000u) << "long texts are not cut";
}
