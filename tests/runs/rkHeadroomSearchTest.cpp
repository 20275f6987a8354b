#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "runs/rkHeadroomSearch.h"

namespace {

std::vector<std::uint32_t> countsOf(const rkHeadroomSearch::Result& result)
{
    std::vector<std::uint32_t> counts;
    for (const auto& step : result.steps) counts.push_back(step.cameras);
    return counts;
}

// A drive that carries `capacity` cameras and drops frames with more.
rkHeadroomSearch::DropsAt carrying(std::uint32_t capacity)
{
    return [capacity](std::uint32_t cameras) -> std::optional<bool> { return cameras > capacity; };
}

}  // namespace

// The counts tried: the plan first, doubling (or halving) until one drops and one does not, then
// bisecting; the count found is the largest that dropped nothing.
TEST(rkHeadroomSearch, DoublesThenBisectsToTheLargestCountWithoutDrops)
{
    struct Case {
        std::uint32_t capacity, planned;
        std::vector<std::uint32_t> tried;
        std::uint32_t found;
        bool openEnded;
    };
    const Case cases[] = {
        {86, 64, {64, 128, 96, 80, 88, 84, 86, 87}, 86, false},
        // The plan itself drops: halving until a count carries, then bisecting.
        {3, 64, {64, 32, 16, 8, 4, 2, 3}, 3, false},
        {0, 4, {4, 2, 1}, 0, false},
        {1, 1, {1, 2}, 1, false},
        // A drive above the most cameras a drive takes carries them all.
        {20000, 5000, {5000, 9999}, 9999, false},
        {9999, 6000, {6000, 9999}, 9999, false},
        // Ten steps of doubling do not reach the drive's limit: the last count that carried.
        {5000, 10, {10, 20, 40, 80, 160, 320, 640, 1280, 2560, 5120}, 2560, true},
        // The plan above the most a drive takes starts at the most.
        {100, 12000, {9999, 4999, 2499, 1249, 624, 312, 156, 78, 117, 97}, 97, true},
    };
    for (const Case& c : cases) {
        const rkHeadroomSearch::Result result = rkHeadroomSearch::search(c.planned, 9999, carrying(c.capacity));
        EXPECT_EQ(countsOf(result), c.tried) << "capacity " << c.capacity << ", plan " << c.planned;
        EXPECT_EQ(result.cameras, c.found) << "capacity " << c.capacity << ", plan " << c.planned;
        EXPECT_EQ(result.openEnded, c.openEnded) << "capacity " << c.capacity << ", plan " << c.planned;
        EXPECT_FALSE(result.stopped);
        for (const auto& step : result.steps) EXPECT_EQ(step.drops, step.cameras > c.capacity);
    }
}

// Whatever the drive carries: at most ten steps, no count tried twice, every count within 1 and
// the most; the count found never drops, and it is the drive's own unless the steps ran out.
TEST(rkHeadroomSearch, NeverTakesMoreThanTenStepsAndNeverOverstates)
{
    for (const std::uint32_t planned : {1u, 7u, 64u, 256u, 9999u}) {
        for (std::uint32_t capacity = 0; capacity <= 1100; capacity += 3) {
            const rkHeadroomSearch::Result result = rkHeadroomSearch::search(planned, 9999, carrying(capacity));
            const auto counts = countsOf(result);
            ASSERT_LE(counts.size(), rkHeadroomSearch::kMaxSteps) << planned << "/" << capacity;
            EXPECT_EQ(std::set<std::uint32_t>(counts.begin(), counts.end()).size(), counts.size());
            EXPECT_EQ(counts.front(), planned);
            for (const std::uint32_t count : counts) {
                EXPECT_GE(count, 1u);
                EXPECT_LE(count, 9999u);
            }
            EXPECT_LE(result.cameras, capacity);
            if (!result.openEnded) {
                EXPECT_EQ(result.cameras, capacity) << planned << "/" << capacity;
            }
        }
    }
}

// A step that cannot run to its end (stopped, or its drive does not answer) ends the search with
// what the steps before it found, in the doubling as in the bisection; a failed step says why.
TEST(rkHeadroomSearch, AStepThatCannotBeJudgedEndsTheSearch)
{
    const struct {
        int failingCall;
        std::string failure;
        std::vector<std::uint32_t> tried;
        std::uint32_t found;
    } cases[] = {
        {3, "", {64, 128}, 128},
        {3, "the drive does not answer", {64, 128}, 128},
        {1, "the drive does not answer", {}, 0},
        {5, "the drive does not answer", {64, 128, 256, 192}, 192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.failingCall) + " " + c.failure);
        int calls = 0;
        const rkHeadroomSearch::Result result =
            rkHeadroomSearch::search(64, 9999, [&](std::uint32_t cameras) -> rkHeadroomSearch::Found {
                if (++calls == c.failingCall)
                    return c.failure.empty() ? rkHeadroomSearch::Found(std::nullopt)
                                             : rkHeadroomSearch::Found::failed(c.failure);
                return cameras > 200;
            });
        EXPECT_EQ(result.stopped, c.failure.empty());
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_FALSE(result.openEnded);
        EXPECT_EQ(countsOf(result), c.tried);
        EXPECT_EQ(result.cameras, c.found);
        EXPECT_EQ(calls, c.failingCall) << "no step after it";
    }
}

TEST(rkHeadroomSearch, TheLineNamesTheCountTheBitrateAndThePlan)
{
    EXPECT_EQ(rkHeadroomSearch::line(86, 4096, 64), "carries 86 cameras at 4096 kbps; plan 64 → 34 % headroom");
    EXPECT_EQ(rkHeadroomSearch::line(64, 4096, 64), "carries 64 cameras at 4096 kbps; plan 64 → 0 % headroom");
    EXPECT_EQ(rkHeadroomSearch::line(40, 2048, 64), "carries 40 cameras at 2048 kbps; plan 64 → -38 % headroom");
    EXPECT_EQ(rkHeadroomSearch::line(1, 32, 1), "carries 1 camera at 32 kbps; plan 1 → 0 % headroom");
    EXPECT_EQ(rkHeadroomSearch::line(0, 4096, 8),
              "drops frames with a single camera at 4096 kbps; plan 8 → no headroom");
}
