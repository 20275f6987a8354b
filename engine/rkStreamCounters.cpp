/*
 * Keeps a stream's moved data and its start and end times in atomics, so one thread can measure
 * while another samples without a lock. Only begun_ orders memory between them; the other values
 * are relaxed.
 */
#include "engine/rkStreamCounters.h"

#include "platform/rkPlatformClock.h"

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
}  // namespace

rkStreamCounters::rkStreamCounters()
{
    startMs_.store(rkPlatformClock::monotonicMs(), kRelaxed);
}

void rkStreamCounters::carryOver(const rkStreamCounters& previous)
{
    transferredGB_.store(previous.transferredGB_.load(kRelaxed), kRelaxed);
    startMs_.store(previous.startMs_.load(kRelaxed), kRelaxed);
    endMs_.store(previous.endMs_.load(kRelaxed), kRelaxed);
}

void rkStreamCounters::resetAmounts()
{
    transferredGB_.store(0.0, kRelaxed);
}

void rkStreamCounters::beginMeasuring(std::int64_t nowMs)
{
    startMs_.store(nowMs, kRelaxed);
    // Clears an end carried over from the previous run, which would otherwise cut this run's span.
    endMs_.store(kNotEnded, kRelaxed);
    // Published after the start and the reset amounts, so a sampler that sees it sees them.
    begun_.store(true, std::memory_order_release);
}

void rkStreamCounters::endMeasuring(std::int64_t nowMs)
{
    endMs_.store(nowMs, kRelaxed);
}

void rkStreamCounters::addBytes(std::uint64_t bytes)
{
    // Whole bytes over a power of two: the sums stay exact, as the sums of record sizes did.
    const double mb = static_cast<double>(bytes) / 1048576.0;
    // A separate load and store, not one atomic addition: with two threads adding, one amount
    // could be lost.
    transferredGB_.store(transferredGB_.load(kRelaxed) + mb / 1024.0, kRelaxed);
}

double rkStreamCounters::rate(double mb, std::int64_t spanMs)
{
    const double seconds = static_cast<double>(spanMs) / 1000.0;
    return seconds > 0 ? mb / seconds : 0.0;
}

double rkStreamCounters::averageRate(std::int64_t nowMs) const
{
    return rate(transferredGB() * 1024.0, nowMs - startMs());
}

double rkStreamCounters::averageRateAtStop(std::int64_t nowMs) const
{
    const std::int64_t endMs = endMs_.load(kRelaxed);
    // The end counts only if it is earlier: stopped at 8000 and asked at 9000, the average runs to
    // 8000.
    return averageRate(endMs != kNotEnded && endMs < nowMs ? endMs : nowMs);
}

rkStreamCounters::Measure rkStreamCounters::measure(std::int64_t nowMs, bool atStop) const
{
    Measure m;
    m.begun = begun_.load(std::memory_order_acquire);
    m.startMs = startMs();
    m.atMs = nowMs;
    if (!m.begun) {
        // Start and end coincide, so the span is zero and rate gives 0.
        m.atMs = m.startMs;
        return m;
    }
    m.mb = transferredGB() * 1024.0;
    const std::int64_t endMs = endMs_.load(kRelaxed);
    if (atStop && endMs != kNotEnded && endMs < nowMs) m.atMs = endMs;
    return m;
}
