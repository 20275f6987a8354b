/*
 * Stores the time of the latest beat as steady-clock milliseconds in a shared atomic. A
 * thread-local pointer holds a share of the attached heartbeat, so the static beat() needs no
 * object and does nothing on a thread without one.
 */
#include "platform/rkPlatformProgress.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

thread_local std::shared_ptr<std::atomic<std::int64_t>> attached;

}  // namespace

rkPlatformProgress::rkPlatformProgress() : lastBeatMs_(std::make_shared<std::atomic<std::int64_t>>(nowMs()))
{}

void rkPlatformProgress::attachToThisThread() const
{
    // Replaces any heartbeat attached before; the beat that follows keeps the time before
    // attaching from counting as silence.
    attached = lastBeatMs_;
    beatNow();
}

void rkPlatformProgress::detachFromThisThread()
{
    attached.reset();
}

void rkPlatformProgress::beat()
{
    if (attached) attached->store(nowMs(), std::memory_order_relaxed);
}

void rkPlatformProgress::beatNow() const
{
    lastBeatMs_->store(nowMs(), std::memory_order_relaxed);
}

std::chrono::milliseconds rkPlatformProgress::sinceLastBeat() const
{
    return std::chrono::milliseconds(nowMs() - lastBeatMs_->load(std::memory_order_relaxed));
}
