#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

// The throughput counters of one role of a stream (writing or reading). The measuring thread adds
// to them; the sampler reads them at any time without a lock. Each value is read whole, but a
// sample may mix two successive updates. Times are milliseconds of the monotonic clock, so that
// no change of the system time changes a rate.
class rkStreamCounters {
public:
    rkStreamCounters();
    // A new run starts from the values of the previous one: what a run that fails before it
    // measures leaves readable is what the run before it left.
    void carryOver(const rkStreamCounters& previous);

    // Measuring thread.
    void resetAmounts();
    void beginMeasuring(std::int64_t nowMs);
    // Whole records of so many bytes in all, counted at once.
    void addBytes(std::uint64_t bytes);
    // The thread has stopped on request: its average is judged up to this moment.
    void endMeasuring(std::int64_t nowMs);

    // Sampler.
    double transferredGB() const { return transferredGB_.load(std::memory_order_relaxed); }
    std::int64_t startMs() const { return startMs_.load(std::memory_order_relaxed); }
    // All data since the start over the time since the start.
    double averageRate(std::int64_t nowMs) const;
    // The same up to the moment the thread stopped on request, or up to nowMs when it has not.
    double averageRateAtStop(std::int64_t nowMs) const;

    // What this run has moved and the span it moved it in, for a sampler that works out its own
    // rates over its own seconds: from the start of measuring up to now, or (atStop) up to the
    // moment the thread stopped on request. A run that has not begun to measure yet has moved
    // nothing, whatever the values it carried over.
    struct Measure {
        bool begun = false;
        double mb = 0.0;
        std::int64_t startMs = 0;
        std::int64_t atMs = 0;
    };
    Measure measure(std::int64_t nowMs, bool atStop) const;
    // MB moved over a span of milliseconds as MB/s; 0 for a span that is not positive.
    static double rate(double mb, std::int64_t spanMs);

private:
    std::atomic<double> transferredGB_{0.0};
    std::atomic<std::int64_t> startMs_;
    static constexpr std::int64_t kNotEnded = std::numeric_limits<std::int64_t>::min();
    std::atomic<std::int64_t> endMs_{kNotEnded};
    // Not carried over: set once this run measures.
    std::atomic<bool> begun_{false};
};
