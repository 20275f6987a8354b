#include "engine/rkStreamCounters.h"

#include "platform/rkPlatformClock.h"

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr std::int64_t kWindowMs = 1000;
constexpr std::int64_t kStaleAfterMs = 2000;
}  // namespace

rkStreamCounters::rkStreamCounters()
{
    const std::int64_t now = rkPlatformClock::monotonicMs();
    startMs_.store(now, kRelaxed);
    windowStartMs_.store(now, kRelaxed);
}

void rkStreamCounters::carryOver(const rkStreamCounters& previous)
{
    transferredGB_.store(previous.transferredGB_.load(kRelaxed), kRelaxed);
    windowRateMBps_.store(previous.windowRateMBps_.load(kRelaxed), kRelaxed);
    startMs_.store(previous.startMs_.load(kRelaxed), kRelaxed);
    windowStartMs_.store(previous.windowStartMs_.load(kRelaxed), kRelaxed);
    endMs_.store(previous.endMs_.load(kRelaxed), kRelaxed);
}

void rkStreamCounters::resetAmounts()
{
    transferredGB_.store(0.0, kRelaxed);
    windowRateMBps_.store(0.0, kRelaxed);
}

void rkStreamCounters::beginMeasuring(std::int64_t nowMs)
{
    windowMB_ = 0.0;
    startMs_.store(nowMs, kRelaxed);
    windowStartMs_.store(nowMs, kRelaxed);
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
    windowMB_ += mb;
    transferredGB_.store(transferredGB_.load(kRelaxed) + mb / 1024.0, kRelaxed);
}

void rkStreamCounters::addRecord(double frameMB)
{
    windowMB_ += frameMB;
    transferredGB_.store(transferredGB_.load(kRelaxed) + frameMB / 1024.0, kRelaxed);
}

void rkStreamCounters::closeWindowIfDue(std::int64_t nowMs)
{
    const std::int64_t elapsed = nowMs - windowStartMs();
    if (elapsed < kWindowMs) return;
    windowRateMBps_.store(1000.0 * windowMB_ / static_cast<double>(elapsed), kRelaxed);
    windowStartMs_.store(nowMs, kRelaxed);
    windowMB_ = 0.0;
}

double rkStreamCounters::currentRate(std::int64_t nowMs) const
{
    return nowMs - windowStartMs() < kStaleAfterMs ? windowRateMBps() : 0.0;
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
    return averageRate(endMs != kNotEnded && endMs < nowMs ? endMs : nowMs);
}

rkStreamCounters::Measure rkStreamCounters::measure(std::int64_t nowMs, bool atStop) const
{
    Measure m;
    m.begun = begun_.load(std::memory_order_acquire);
    m.startMs = startMs();
    m.atMs = nowMs;
    if (!m.begun) {
        m.atMs = m.startMs;
        return m;
    }
    m.mb = transferredGB() * 1024.0;
    const std::int64_t endMs = endMs_.load(kRelaxed);
    if (atStop && endMs != kNotEnded && endMs < nowMs) m.atMs = endMs;
    return m;
}
