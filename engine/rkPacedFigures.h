#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// What one paced writer has seen of its frames: counts, the lateness of each written frame (from
// its due time) in a histogram, the longest time a camera's buffer did not move, and per second
// of the run (by due time) the worst lateness and the frames dropped. One thread adds; any thread
// may read at any time without a lock, each value whole.
class rkPacedFigures {
public:
    // Lateness in microseconds: exact below 64 µs, then 32 buckets per power of two (about 3 %).
    static constexpr std::size_t kBuckets = 64 + 40 * 32;

    // startNs: the run's start on the writer's clock; lateAfterNs: a frame later than this is
    // late (one frame period).
    rkPacedFigures(std::uint32_t cameras, std::uint32_t seconds, std::int64_t startNs, std::int64_t lateAfterNs);

    // The writing thread.
    void wrote(std::uint32_t camera, std::int64_t dueNs, std::int64_t writtenNs, std::int64_t stallNs,
               std::int64_t stallFromNs);
    void dropped(std::int64_t dueNs);
    // A write call under way since then, or none (0): a write that never returns still counts as
    // a stall when the run ends.
    void beginWrite(std::int64_t nowNs) { busySinceNs_.store(nowNs, std::memory_order_relaxed); }
    void endWrite() { busySinceNs_.store(0, std::memory_order_relaxed); }

    // Everything of one or more writers, added up, as plain numbers.
    struct Totals {
        std::uint64_t written = 0;
        std::uint64_t dropped = 0;
        std::uint64_t late = 0;
        std::int64_t maxLatenessNs = 0;
        std::int64_t longestStallNs = 0;
        std::int64_t longestStallFromNs = 0;  // since the start
        std::array<std::uint64_t, kBuckets> buckets{};
        std::vector<std::int64_t> worstNsBySecond;
        std::vector<std::uint32_t> droppedBySecond;
        // Frames written by each camera, in the order the writers were added.
        std::vector<std::uint64_t> writtenByCamera;

        // The lateness that this share of the written frames does not exceed (0.5, 0.99, 0.999),
        // as the upper end of its bucket but never above the largest seen; 0 without frames.
        std::int64_t percentileNs(double share) const;
        // A stall still going on at endNs (since the start) counts from sinceNs.
        void stallUntil(std::int64_t sinceNs, std::int64_t endNs);
    };
    // Frames written so far.
    std::uint64_t written() const { return written_.load(std::memory_order_relaxed); }
    // Adds this writer's figures to the totals; a write still under way at endNs counts as a stall.
    void addTo(Totals& totals, std::int64_t endNs) const;

    static std::size_t bucketOf(std::int64_t latenessNs);
    static std::int64_t bucketTopNs(std::size_t bucket);

private:
    std::int64_t startNs_;
    std::int64_t lateAfterNs_;
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<std::uint64_t> late_{0};
    std::atomic<std::int64_t> maxLatenessNs_{0};
    std::atomic<std::int64_t> longestStallNs_{0};
    std::atomic<std::int64_t> longestStallFromNs_{0};
    std::atomic<std::int64_t> busySinceNs_{0};
    std::unique_ptr<std::atomic<std::uint64_t>[]> buckets_;
    std::vector<std::atomic<std::int64_t>> worstNsBySecond_;
    std::vector<std::atomic<std::uint32_t>> droppedBySecond_;
    std::vector<std::atomic<std::uint64_t>> writtenByCamera_;
};
