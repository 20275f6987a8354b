// The paced loop against a clock of its own: a write that blocks moves that clock on, so these
// tests see exactly which frame was written when, without waiting for any real time.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/rkPacedFigures.h"
#include "engine/rkPacedSchedule.h"
#include "engine/rkPacedWriter.h"

namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kStart = 1'000 * kMs;

class StepClock : public rkPacedClock {
public:
    std::int64_t nowNs() override { return now; }
    void sleepUntil(std::int64_t ns) override
    {
        if (ns > now) now = ns;
    }
    std::int64_t now = 0;
};

// Each write takes writeNs; the n-th write (counting from 0) blocks blockNs more.
class BlockingSink : public rkPacedSink {
public:
    BlockingSink(StepClock& clock, std::int64_t writeNs) : clock_(clock), writeNs_(writeNs) {}
    void blockAt(std::uint64_t write, std::int64_t blockNs)
    {
        blockAt_ = write;
        blockNs_ = blockNs;
    }
    Outcome write(std::uint32_t camera) override
    {
        clock_.now += writeNs_ + (writes_ == blockAt_ ? blockNs_ : 0);
        ++writes_;
        writtenBy.resize(std::max<std::size_t>(writtenBy.size(), camera + 1));
        ++writtenBy[camera];
        return camera == retiring ? Outcome::retired : Outcome::written;
    }
    std::vector<std::uint64_t> writtenBy;
    std::uint32_t retiring = UINT32_MAX;

private:
    StepClock& clock_;
    std::int64_t writeNs_;
    std::uint64_t writes_ = 0;
    std::uint64_t blockAt_ = UINT64_MAX;
    std::int64_t blockNs_ = 0;
};

struct Plan {
    std::uint32_t cameras = 1;
    std::uint32_t fps = 25;
    std::uint32_t bufferMs = 2000;
    std::uint32_t seconds = 10;
    std::int64_t writeNs = 1 * kMs;
    std::uint64_t blockAtWrite = UINT64_MAX;
    std::int64_t blockNs = 0;
    std::uint32_t retiring = UINT32_MAX;
};

struct Outcome {
    rkPacedFigures::Totals totals;
    std::uint64_t due = 0;
    std::uint32_t waiting = 0;
};

Outcome runPlan(const Plan& plan)
{
    StepClock clock;
    clock.now = kStart;
    BlockingSink sink(clock, plan.writeNs);
    sink.blockAt(plan.blockAtWrite, plan.blockNs);
    sink.retiring = plan.retiring;
    std::vector<std::int64_t> offsets;
    for (std::uint32_t c = 0; c < plan.cameras; ++c)
        offsets.push_back(rkPacedSchedule::offsetNs(c, plan.cameras, plan.fps));
    rkPacedFigures figures(plan.cameras, plan.seconds, kStart, rkPacedSchedule::kNsPerSecond / plan.fps);
    rkPacedSchedule schedule(kStart, plan.fps, offsets, rkPacedSchedule::capacityFor(plan.bufferMs, plan.fps), figures);
    std::atomic<bool> stop{false};
    const std::int64_t endNs = kStart + plan.seconds * rkPacedSchedule::kNsPerSecond;
    std::atomic<std::int64_t> end{endNs};
    rkPacedLoop(schedule, clock, sink, figures, stop, end);
    Outcome outcome;
    figures.addTo(outcome.totals, endNs);
    for (const std::int64_t offset : offsets)
        outcome.due += rkPacedSchedule::framesDueBy(endNs - kStart - 1, offset, plan.fps);
    outcome.waiting = schedule.waiting();
    return outcome;
}

}  // namespace

TEST(rkPacedSchedule, FramesAreDueOnAFixedGridSpreadOverTheFramePeriod)
{
    EXPECT_EQ(rkPacedSchedule::offsetNs(0, 4, 25), 0);
    EXPECT_EQ(rkPacedSchedule::offsetNs(1, 4, 25), 10 * kMs);
    EXPECT_EQ(rkPacedSchedule::offsetNs(3, 4, 25), 30 * kMs);
    struct Case {
        std::int64_t sinceStartNs, offsetNs;
        std::uint32_t fps;
        std::uint64_t due;
    };
    const Case cases[] = {
        {-1, 0, 25, 0},
        {0, 0, 25, 1},
        {40 * kMs - 1, 0, 25, 1},
        {40 * kMs, 0, 25, 2},
        {1000 * kMs, 0, 25, 26},
        {9 * kMs, 10 * kMs, 25, 0},
        {10 * kMs, 10 * kMs, 25, 1},
        // A period that is no whole number of nanoseconds: frame k at floor(k * 1e9 / 7).
        {142'857'142, 0, 7, 2},
        {142'857'141, 0, 7, 1},
        {3600'000 * kMs, 0, 60, 216'001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rkPacedSchedule::framesDueBy(c.sinceStartNs, c.offsetNs, c.fps), c.due)
            << c.sinceStartNs << " " << c.fps;
    EXPECT_EQ(rkPacedSchedule::capacityFor(2000, 25), 50u);
    EXPECT_EQ(rkPacedSchedule::capacityFor(100, 1), 1u) << "a buffer holds at least the frame being written";
    EXPECT_EQ(rkPacedSchedule::capacityFor(60000, 60), 3600u);
}

TEST(rkPacedSchedule, AHealthyDriveWritesEveryFrameOnTime)
{
    Plan plan;
    plan.cameras = 8;
    const Outcome outcome = runPlan(plan);
    EXPECT_EQ(outcome.totals.dropped, 0u);
    EXPECT_EQ(outcome.totals.late, 0u);
    EXPECT_EQ(outcome.totals.written + outcome.waiting, outcome.due);
    EXPECT_EQ(outcome.due, 8u * 250u);
    // Eight cameras in a 40-ms period, one write of 1 ms each: no frame waits for another.
    EXPECT_EQ(outcome.totals.maxLatenessNs, 1 * kMs);
    EXPECT_EQ(outcome.totals.percentileNs(0.99), 1 * kMs);
    for (const std::uint64_t written : outcome.totals.writtenByCamera) EXPECT_EQ(written, 250u);
}

// Lateness counts from each frame's due time, never from the end of the write before it: a write
// that blocks 2 s makes every frame due in those 2 s late, not only the one that was written.
TEST(rkPacedSchedule, ABlockOfTwoSecondsMakesEveryFrameDueInItLate)
{
    Plan plan;
    plan.blockAtWrite = 10;  // frame 10, due at 400 ms
    plan.blockNs = 2000 * kMs - plan.writeNs;
    const Outcome outcome = runPlan(plan);
    EXPECT_GE(outcome.totals.late, 49u);
    EXPECT_EQ(outcome.totals.maxLatenessNs, 2000 * kMs);
    EXPECT_EQ(outcome.totals.longestStallNs, 2000 * kMs);
    EXPECT_EQ(outcome.totals.longestStallFromNs, 400 * kMs);
    EXPECT_EQ(outcome.totals.worstNsBySecond[0], 2000 * kMs);
    EXPECT_GT(outcome.totals.worstNsBySecond[1], 1000 * kMs) << "frames due in the next second waited too";
    EXPECT_LT(outcome.totals.worstNsBySecond[3], 40 * kMs) << "the backlog is gone a second after the block";
    EXPECT_EQ(outcome.totals.written + outcome.totals.dropped + outcome.waiting, outcome.due);
    EXPECT_GE(outcome.totals.percentileNs(0.999), outcome.totals.percentileNs(0.5));
}

// The buffer holds bufferMs of frames, the one being written among them: of the frames that come
// while a write blocks, all beyond the buffer's room are dropped, and only those. The camera whose
// write blocked has one frame less room than the others, whose buffers were empty.
TEST(rkPacedSchedule, AFullBufferDropsExactlyWhatDoesNotFit)
{
    struct Case {
        std::uint32_t cameras, fps, bufferMs;
        std::int64_t blockMs;
        std::uint64_t dropped;
    };
    const Case cases[] = {
        // 75 frames come in the 3 s; 49 fit beside the one being written.
        {1, 25, 2000, 3000, 26},
        {4, 25, 2000, 3000, 26 + 3 * 25},
        // 50 frames come in 5 s at 10 fps into buffers of 10.
        {3, 10, 1000, 5000, 41 + 2 * 40},
        // A block shorter than the buffer drops nothing.
        {4, 25, 2000, 1900, 0},
        {2, 60, 100, 1000, 55 + 54},
    };
    for (const Case& c : cases) {
        Plan plan;
        plan.cameras = c.cameras;
        plan.fps = c.fps;
        plan.bufferMs = c.bufferMs;
        plan.writeNs = 10'000;
        // The first write of the second second, so that every camera's buffer is empty before it.
        plan.blockAtWrite = c.cameras * c.fps;
        plan.blockNs = c.blockMs * kMs - plan.writeNs;
        const Outcome outcome = runPlan(plan);
        EXPECT_EQ(outcome.totals.dropped, c.dropped) << c.cameras << " cameras, " << c.blockMs << " ms";
        EXPECT_EQ(outcome.totals.written + outcome.totals.dropped + outcome.waiting, outcome.due);
        std::uint64_t droppedInSeries = 0;
        for (const std::uint32_t dropped : outcome.totals.droppedBySecond) droppedInSeries += dropped;
        EXPECT_EQ(droppedInSeries, outcome.totals.dropped);
        if (c.dropped > 0) {
            EXPECT_EQ(outcome.totals.droppedBySecond[0], 0u);
            EXPECT_GE(outcome.totals.longestStallNs, c.blockMs * kMs);
        }
    }
}

// A camera that writes no more (its drive refused a file) drops everything after its buffer; the
// others on the same writer go on.
TEST(rkPacedSchedule, ACameraThatStopsWritingDropsItsFramesAndTheOthersGoOn)
{
    Plan plan;
    plan.cameras = 3;
    plan.retiring = 1;
    plan.seconds = 4;
    const Outcome outcome = runPlan(plan);
    ASSERT_EQ(outcome.totals.writtenByCamera.size(), 3u);
    EXPECT_EQ(outcome.totals.writtenByCamera[0], 100u);
    EXPECT_EQ(outcome.totals.writtenByCamera[2], 100u);
    EXPECT_EQ(outcome.totals.writtenByCamera[1], 0u) << "its one write did not count";
    EXPECT_EQ(outcome.totals.dropped, 100u) << "the frame it failed on and every later one";
    EXPECT_EQ(outcome.totals.written + outcome.totals.dropped + outcome.waiting, outcome.due);
}

TEST(rkPacedFigures, BucketsHoldTheirValuesWithinThreePercent)
{
    for (const std::int64_t ns :
         {0LL, 999LL, 1000LL, 63'999LL, 64'000LL, 1'234'567LL, 3'000'000'000LL, 86'400'000'000'000LL}) {
        const std::size_t bucket = rkPacedFigures::bucketOf(ns);
        EXPECT_GE(rkPacedFigures::bucketTopNs(bucket), ns);
        EXPECT_LE(static_cast<double>(rkPacedFigures::bucketTopNs(bucket)), static_cast<double>(ns) * 1.032 + 1000.0)
            << ns;
        if (bucket > 0) {
            EXPECT_LT(rkPacedFigures::bucketTopNs(bucket - 1), ns) << ns;
        }
    }
}
