#include "engine/rkStreamCounters.h"

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr std::int32_t kWindowMs = 1000;
constexpr std::int32_t kStaleAfterMs = 2000;
}  // namespace

rkStreamCounters::rkStreamCounters()
{
    const std::int64_t now = rkUtilsTime().totalMilliseconds();
    startMs_.store(now, kRelaxed);
    windowStartMs_.store(now, kRelaxed);
}

void rkStreamCounters::carryOver(const rkStreamCounters& previous)
{
    transferredGB_.store(previous.transferredGB_.load(kRelaxed), kRelaxed);
    windowRateMBps_.store(previous.windowRateMBps_.load(kRelaxed), kRelaxed);
    startMs_.store(previous.startMs_.load(kRelaxed), kRelaxed);
    windowStartMs_.store(previous.windowStartMs_.load(kRelaxed), kRelaxed);
}

void rkStreamCounters::resetAmounts()
{
    transferredGB_.store(0.0, kRelaxed);
    windowRateMBps_.store(0.0, kRelaxed);
}

void rkStreamCounters::beginMeasuring(const rkUtilsTime& now)
{
    windowMB_ = 0.0;
    startMs_.store(now.totalMilliseconds(), kRelaxed);
    windowStartMs_.store(now.totalMilliseconds(), kRelaxed);
}

void rkStreamCounters::addRecord(double frameMB)
{
    windowMB_ += frameMB;
    transferredGB_.store(transferredGB_.load(kRelaxed) + frameMB / 1024.0, kRelaxed);
}

void rkStreamCounters::closeWindowIfDue(const rkUtilsTime& now)
{
    const std::int32_t elapsed = now.millisecondsSince(windowStart());
    if (elapsed < kWindowMs) return;
    windowRateMBps_.store(1000.0 * windowMB_ / elapsed, kRelaxed);
    windowStartMs_.store(now.totalMilliseconds(), kRelaxed);
    windowMB_ = 0.0;
}

rkUtilsTime rkStreamCounters::start() const
{
    return rkUtilsTime::fromTotalMilliseconds(startMs_.load(kRelaxed));
}

rkUtilsTime rkStreamCounters::windowStart() const
{
    return rkUtilsTime::fromTotalMilliseconds(windowStartMs_.load(kRelaxed));
}

double rkStreamCounters::currentRate(const rkUtilsTime& now) const
{
    return now.millisecondsSince(windowStart()) < kStaleAfterMs ? windowRateMBps() : 0.0;
}

double rkStreamCounters::averageRate(const rkUtilsTime& now) const
{
    const double seconds = now.millisecondsSince(start()) / 1000.0;
    return seconds > 0 ? transferredGB() * 1024.0 / seconds : 0.0;
}
