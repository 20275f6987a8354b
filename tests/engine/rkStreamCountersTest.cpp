#include "engine/rkStreamCounters.h"

#include <gtest/gtest.h>

namespace {
// Monotonic milliseconds some way into the clock's life.
std::int64_t at(std::int64_t ms) { return 5'000'000 + ms; }
}  // namespace

TEST(rkStreamCounters, AWindowOf1250MsWith25MBReads20MBps)
{
    rkStreamCounters counters;
    counters.beginMeasuring(at(0));
    for (int i = 0; i < 25; ++i) counters.addRecord(1.0);
    counters.closeWindowIfDue(at(999));
    EXPECT_EQ(counters.windowRateMBps(), 0.0) << "a window lasts at least 1000 ms";
    counters.closeWindowIfDue(at(1250));
    EXPECT_DOUBLE_EQ(counters.windowRateMBps(), 20.0);
    EXPECT_DOUBLE_EQ(counters.currentRate(at(1250 + 1999)), 20.0);
    EXPECT_EQ(counters.currentRate(at(1250 + 2000)), 0.0) << "stale from 2000 ms after the window";
}

TEST(rkStreamCounters, AnEmptyWindowReadsZero)
{
    rkStreamCounters counters;
    counters.beginMeasuring(at(0));
    counters.addRecord(10.0);
    counters.closeWindowIfDue(at(1000));
    counters.closeWindowIfDue(at(2000));
    EXPECT_EQ(counters.windowRateMBps(), 0.0);
}

TEST(rkStreamCounters, OneGigabyteInTenSecondsAverages102Point4)
{
    rkStreamCounters counters;
    counters.beginMeasuring(at(0));
    for (int i = 0; i < 1024; ++i) counters.addRecord(1.0);
    EXPECT_DOUBLE_EQ(counters.transferredGB(), 1.0);
    EXPECT_DOUBLE_EQ(counters.averageRate(at(10000)), 102.4);
    EXPECT_LT(counters.averageRate(at(20000)), counters.averageRate(at(10000)))
        << "the average keeps falling once nothing moves";
    EXPECT_EQ(counters.averageRate(at(0)), 0.0) << "no time, no average";
}

TEST(rkStreamCounters, ANewRunStartsFromThePreviousValuesUntilItMeasures)
{
    rkStreamCounters previous;
    previous.beginMeasuring(at(0));
    previous.addRecord(512.0);
    previous.closeWindowIfDue(at(1000));

    rkStreamCounters next;
    next.carryOver(previous);
    EXPECT_EQ(next.transferredGB(), previous.transferredGB());
    EXPECT_EQ(next.startMs(), at(0));
    next.resetAmounts();
    EXPECT_EQ(next.transferredGB(), 0.0);
    EXPECT_EQ(next.windowRateMBps(), 0.0);
    EXPECT_EQ(next.windowStartMs(), at(1000))
        << "a run that never measures leaves the time stamps as they were";
}
