/*
 * Keeps account of the time a writer could not create its next file, and turns a role's state into
 * the reported failure text. The first failed try opens a spell and its end adds it to a running
 * total; reading adds the spell still going on, so a stuck writer counts before it recovers.
 */
#include <system_error>

#include "engine/rkStreamJobs.h"
#include "common/rkUtilsFormat.h"
#include "platform/rkPlatformClock.h"

void rkStreamRoleState::startBlocked(std::int64_t nowMs, int error)
{
    if (blockedSinceMs.load() != 0) return;
    blockedError.store(error);
    // 0 means "not blocked", so a spell that starts at the clock's very first millisecond counts
    // from the next.
    blockedSinceMs.store(nowMs != 0 ? nowMs : 1);
}

void rkStreamRoleState::endBlocked(std::int64_t nowMs)
{
    // Reading and clearing the start in one step means a repeated call adds nothing.
    const std::int64_t since = blockedSinceMs.exchange(0);
    if (since != 0 && nowMs > since) blockedMs.fetch_add(nowMs - since);
}

std::int64_t rkStreamRoleState::blockedForMs(std::int64_t nowMs) const
{
    const std::int64_t since = blockedSinceMs.load();
    return blockedMs.load() + (since != 0 && nowMs > since ? nowMs - since : 0);
}

std::string rkStreamRoleState::failureText() const
{
    const rkStreamFailure what = failure.load();
    if (what == rkStreamFailure::stalled) return rkStreamStallText(std::chrono::milliseconds(stopWaitedMs.load()));
    if (what != rkStreamFailure::none) return rkStreamFailureText(what, failureError.load());
    const std::int64_t blocked = blockedForMs(rkPlatformClock::monotonicMs());
    // With 1500 ms ended and a spell now 700 ms old, 2200 exceeds the limit and the text says 2 s.
    if (blocked <= kMaxBlockedMs) return {};
    const int error = blockedError.load();
    return rkFormat("no file could be created for %lld s", static_cast<long long>(blocked / 1000)) +
           (error != 0 ? std::string(": ") + std::generic_category().message(error) : std::string());
}

void rkWaitForGate(const rkStreamStartGate& gate)
{
    // A null gate means no waiting, and an open one returns at once.
    if (gate) gate->wait(false, std::memory_order_acquire);
}
