/*
 * Turns each frame a paced writer reports into running counts, a lateness histogram and per-second
 * figures, and merges several writers into one Totals from which percentiles are read. The atomics
 * are relaxed and independent, so addTo during a run may combine values from slightly different
 * moments. bucketOf and bucketTopNs describe the same bucket layout and have to change together
 * with kBuckets.
 */
#include "engine/rkPacedFigures.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;

// The one writer of a value raises it; a reader sees the old or the new value whole.
template <typename T>
void raise(std::atomic<T>& value, T to)
{
    if (to > value.load(kRelaxed)) value.store(to, kRelaxed);
}

// A separate load and store is enough because one thread adds; with two, increments would be lost.
template <typename T>
void add(std::atomic<T>& value, T amount)
{
    value.store(value.load(kRelaxed) + amount, kRelaxed);
}

}  // namespace

// The per-second tables get one slot more than the run has seconds. It takes frames due at or
// after the end and keeps size() - 1 valid when seconds is 0.
rkPacedFigures::rkPacedFigures(std::uint32_t cameras, std::uint32_t seconds, std::int64_t startNs,
                               std::int64_t lateAfterNs)
    : startNs_(startNs),
      lateAfterNs_(lateAfterNs),
      buckets_(new std::atomic<std::uint64_t>[kBuckets]),
      worstNsBySecond_(seconds + 1),
      droppedBySecond_(seconds + 1),
      writtenByCamera_(cameras)
{
    for (std::size_t i = 0; i < kBuckets; ++i) buckets_[i].store(0, kRelaxed);
}

std::size_t rkPacedFigures::bucketOf(std::int64_t latenessNs)
{
    const auto us = static_cast<std::uint64_t>(std::max<std::int64_t>(latenessNs, 0) / 1000);
    if (us < 64) return static_cast<std::size_t>(us);
    // The power of two picks a group of 32 and the five bits below the top bit pick the bucket in
    // it. For 100 µs, power is 6 and (100 >> 1) & 31 is 18, so the bucket is 82.
    const int power = std::bit_width(us) - 1;
    const std::size_t bucket = 64 + static_cast<std::size_t>(power - 6) * 32 + ((us >> (power - 5)) & 31);
    // Lateness from 2^46 µs, more than two years, shares the last bucket, so the index stays in
    // range.
    return std::min(bucket, kBuckets - 1);
}

// Gives the last nanosecond that bucketOf puts in this bucket: 82 yields (32 + 18 + 1) << 1 = 102
// µs, less 1 ns, so 101999.
std::int64_t rkPacedFigures::bucketTopNs(std::size_t bucket)
{
    if (bucket < 64) return static_cast<std::int64_t>(bucket + 1) * 1000 - 1;
    const std::size_t power = (bucket - 64) / 32 + 6;
    const std::uint64_t sub = (bucket - 64) % 32;
    return static_cast<std::int64_t>(((32 + sub + 1) << (power - 5)) * 1000 - 1);
}

void rkPacedFigures::wrote(std::uint32_t camera, std::int64_t dueNs, std::int64_t writtenNs, std::int64_t stallNs,
                           std::int64_t stallFromNs)
{
    const std::int64_t lateness = std::max<std::int64_t>(writtenNs - dueNs, 0);
    add<std::uint64_t>(written_, 1);
    if (lateness > lateAfterNs_) add<std::uint64_t>(late_, 1);
    raise(maxLatenessNs_, lateness);
    add<std::uint64_t>(buckets_[bucketOf(lateness)], 1);
    if (camera < writtenByCamera_.size()) add<std::uint64_t>(writtenByCamera_[camera], 1);
    // The frame belongs to the second it was due, not the one it was written in: due 2.3 s after
    // the start counts for second 2.
    const auto second = static_cast<std::size_t>(std::max<std::int64_t>(dueNs - startNs_, 0) / kNsPerSecond);
    raise(worstNsBySecond_[std::min(second, worstNsBySecond_.size() - 1)], lateness);
    if (stallNs > longestStallNs_.load(kRelaxed)) {
        longestStallFromNs_.store(stallFromNs - startNs_, kRelaxed);
        longestStallNs_.store(stallNs, kRelaxed);
    }
}

// A dropped frame enters no histogram bucket, so the percentiles describe written frames only.
void rkPacedFigures::dropped(std::int64_t dueNs)
{
    add<std::uint64_t>(dropped_, 1);
    const auto second = static_cast<std::size_t>(std::max<std::int64_t>(dueNs - startNs_, 0) / kNsPerSecond);
    add<std::uint32_t>(droppedBySecond_[std::min(second, droppedBySecond_.size() - 1)], 1);
}

void rkPacedFigures::addTo(Totals& totals, std::int64_t endNs) const
{
    totals.written += written_.load(kRelaxed);
    totals.dropped += dropped_.load(kRelaxed);
    totals.late += late_.load(kRelaxed);
    totals.maxLatenessNs = std::max(totals.maxLatenessNs, maxLatenessNs_.load(kRelaxed));
    const std::int64_t stall = longestStallNs_.load(kRelaxed);
    if (stall > totals.longestStallNs) {
        totals.longestStallNs = stall;
        totals.longestStallFromNs = longestStallFromNs_.load(kRelaxed);
    }
    // Both times are made relative to the start, like the stored stall, before they are compared.
    if (const std::int64_t busySince = busySinceNs_.load(kRelaxed); busySince != 0)
        totals.stallUntil(busySince - startNs_, endNs - startNs_);
    for (std::size_t i = 0; i < kBuckets; ++i) totals.buckets[i] += buckets_[i].load(kRelaxed);
    const std::size_t seconds = worstNsBySecond_.size();
    // The tables only grow, so writers with runs of different length can be merged in any order.
    if (totals.worstNsBySecond.size() < seconds) totals.worstNsBySecond.resize(seconds, 0);
    if (totals.droppedBySecond.size() < seconds) totals.droppedBySecond.resize(seconds, 0);
    for (std::size_t s = 0; s < seconds; ++s) {
        totals.worstNsBySecond[s] = std::max(totals.worstNsBySecond[s], worstNsBySecond_[s].load(kRelaxed));
        totals.droppedBySecond[s] += droppedBySecond_[s].load(kRelaxed);
    }
    for (const auto& camera : writtenByCamera_) totals.writtenByCamera.push_back(camera.load(kRelaxed));
}

void rkPacedFigures::Totals::stallUntil(std::int64_t sinceNs, std::int64_t endNs)
{
    if (endNs - sinceNs <= longestStallNs) return;
    longestStallNs = endNs - sinceNs;
    longestStallFromNs = sinceNs;
}

std::int64_t rkPacedFigures::Totals::percentileNs(double share) const
{
    if (written == 0) return 0;
    const auto rank = static_cast<std::uint64_t>(std::ceil(share * static_cast<double>(written)));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < kBuckets; ++i) {
        seen += buckets[i];
        // The rank is at least 1, so a share of 0 finds the first filled bucket, not an empty one.
        // With 5 frames, 0.5 gives rank 3; if that falls in bucket 82 and the largest lateness is
        // 101200 ns, the result is 101200.
        if (seen >= std::max<std::uint64_t>(rank, 1)) return std::min(bucketTopNs(i), maxLatenessNs);
    }
    // Reached when the buckets hold fewer frames than written, as when the totals were read
    // between the two updates in wrote.
    return maxLatenessNs;
}
