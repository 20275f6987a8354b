/*
 * Checks the byte and time bookkeeping behind the transfer rates, with time stamps passed in by
 * hand so that no test waits. A run goes through resetAmounts, beginMeasuring, addBytes and
 * endMeasuring in that order, and carryOver first hands it the values of the run before. Rates are
 * in MB per second, with 1 MB as 2^20 bytes, over a span that ends either at the reading or at the
 * stop.
 */
#include "engine/rkStreamCounters.h"

#include <gtest/gtest.h>

namespace {
// Monotonic milliseconds some way into the clock's life.
std::int64_t at(std::int64_t ms)
{
    // The offset keeps at(0) away from zero, so a cleared time stamp cannot pass for one that was
    // kept.
    return 5'000'000 + ms;
}
}  // namespace

TEST(rkStreamCounters, OneGigabyteInTenSecondsAverages102Point4)
{
    rkStreamCounters counters;
    counters.beginMeasuring(at(0));
    // 1024 additions of 1 MB make 1 GB; over 10 s that is 1024 / 10 = 102.4, and over 20 s it is
    // 51.2.
    for (int i = 0; i < 1024; ++i) counters.addBytes(1ull << 20);
    EXPECT_DOUBLE_EQ(counters.transferredGB(), 1.0);
    const rkStreamCounters::Measure moved = counters.measure(at(10000), false);
    EXPECT_DOUBLE_EQ(rkStreamCounters::rate(moved.mb, moved.atMs - moved.startMs), 102.4);
    EXPECT_DOUBLE_EQ(counters.averageRate(at(10000)), 102.4);
    EXPECT_LT(counters.averageRate(at(20000)), counters.averageRate(at(10000)))
        << "the average keeps falling once nothing moves";
    EXPECT_EQ(counters.averageRate(at(0)), 0.0) << "no time, no average";
}

TEST(rkStreamCounters, ANewRunStartsFromThePreviousValuesUntilItMeasures)
{
    rkStreamCounters previous;
    previous.beginMeasuring(at(0));
    previous.addBytes(512ull << 20);

    rkStreamCounters next;
    next.carryOver(previous);
    EXPECT_EQ(next.transferredGB(), previous.transferredGB());
    EXPECT_EQ(next.startMs(), at(0));
    // Only the amounts are cleared here; the start stamp waits for beginMeasuring to replace it.
    next.resetAmounts();
    EXPECT_EQ(next.transferredGB(), 0.0);
    EXPECT_EQ(next.startMs(), at(0)) << "a run that never measures leaves the time stamps as they were";
}

// A sampler working out its own rates gets the bytes and the span together, and nothing from a
// run before until this one measures.
TEST(rkStreamCounters, AMeasureHoldsThisRunsBytesAndSpanOnly)
{
    rkStreamCounters previous;
    previous.beginMeasuring(at(0));
    previous.addBytes(512ull << 20);
    rkStreamCounters next;
    next.carryOver(previous);
    // The carried 512 MB still show in transferredGB, but measure reports nothing until
    // beginMeasuring has been called on this object, and its span is empty.
    const rkStreamCounters::Measure before = next.measure(at(3000), false);
    EXPECT_FALSE(before.begun);
    EXPECT_EQ(before.mb, 0.0) << "what the run before moved is not this run's";
    EXPECT_EQ(before.atMs - before.startMs, 0);

    next.resetAmounts();
    // From here the run has its own start: 10 MB between 4000 and 5000 ms is a rate of 10.
    next.beginMeasuring(at(4000));
    next.addBytes(10ull << 20);
    const rkStreamCounters::Measure running = next.measure(at(5000), true);
    EXPECT_TRUE(running.begun);
    EXPECT_EQ(running.mb, 10.0);
    EXPECT_EQ(running.startMs, at(4000));
    EXPECT_EQ(running.atMs, at(5000)) << "not stopped: up to now";
    EXPECT_EQ(rkStreamCounters::rate(running.mb, running.atMs - running.startMs), next.averageRate(at(5000)));

    next.endMeasuring(at(6000));
    // The flag picks the end of the span: true gives the stop at 6000 ms, false the reading at
    // 9000 ms.
    EXPECT_EQ(next.measure(at(9000), true).atMs, at(6000));
    EXPECT_EQ(next.measure(at(9000), false).atMs, at(9000));
    // An empty span gives a rate of 0 instead of a division by zero.
    EXPECT_EQ(rkStreamCounters::rate(5.0, 0), 0.0);
    EXPECT_EQ(rkStreamCounters::rate(5.0, 2000), 2.5);
}

// A direction is judged over its own run: up to its thread's stop, whatever later moment reads it.
TEST(rkStreamCounters, TheAverageAtStopEndsWhereTheThreadStopped)
{
    struct Case {
        bool stopped;
        std::int64_t stopMs, readMs;
        double average;
    };
    const Case cases[] = {
        {true, 10000, 20000, 102.4},  // read 10 s after the stop: still the run's own average
        {true, 10000, 10000, 102.4},
        {false, 0, 20000, 51.2},  // still running: up to the reading
    };
    for (const Case& c : cases) {
        rkStreamCounters counters;
        counters.beginMeasuring(at(0));
        counters.addBytes(1ull << 30);
        // Without this call averageRateAtStop has no stop to end at and falls back to the time of
        // reading, as in the third case.
        if (c.stopped) counters.endMeasuring(at(c.stopMs));
        EXPECT_DOUBLE_EQ(counters.averageRateAtStop(at(c.readMs)), c.average) << c.readMs;
        EXPECT_DOUBLE_EQ(counters.averageRate(at(20000)), 51.2) << "the plain average keeps falling";
    }
}

TEST(rkStreamCounters, ANewRunForgetsTheStopOfTheLastOne)
{
    rkStreamCounters counters;
    counters.beginMeasuring(at(0));
    counters.addBytes(1ull << 30);
    counters.endMeasuring(at(5000));
    counters.resetAmounts();
    // The old stop at 5000 ms lies before this start. Were it kept, the span would be negative;
    // forgotten, the span runs from 10000 to 30000 ms.
    counters.beginMeasuring(at(10000));
    counters.addBytes(1ull << 30);
    EXPECT_DOUBLE_EQ(counters.averageRateAtStop(at(30000)), 51.2) << "1 GB over the 20 s of the new run";
}
