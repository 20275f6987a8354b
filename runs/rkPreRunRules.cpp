/*
 * Bounds the steps' waits by polling the platform's stop request and by one deadline that all
 * callers share.
 */
#include "runs/rkPreRunRules.h"

#include <algorithm>
#include <thread>

#include "platform/rkPlatformInterrupt.h"

namespace rkPreRunRules {

namespace {

using std::chrono::milliseconds;

template <class WaitClock>
bool waitOn(typename WaitClock::time_point when)
{
    while (WaitClock::now() < when) {
        if (rkPlatformInterrupt::stopRequested()) return false;
        // Sleeps 20 ms at most, so a stop or a changed wall clock is noticed soon.
        std::this_thread::sleep_for(std::min<typename WaitClock::duration>(milliseconds(20), when - WaitClock::now()));
    }
    // Asked again for a stop that came during the last sleep, or when the time had already passed
    // on entry.
    return !rkPlatformInterrupt::stopRequested();
}

}  // namespace

int stallSeconds()
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(kStallTimeout).count());
}

milliseconds interruptWaitLeft()
{
    using Clock = std::chrono::steady_clock;
    // Set once, by the first call: a call 200 ms later gets 300 ms, one after 500 ms gets 0.
    // Calling this before a stop request would use the wait up, so interruptCut() and waitLeft()
    // check for the request first.
    static const Clock::time_point deadline = Clock::now() + kInterruptWait;
    return std::max(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()), milliseconds(0));
}

std::optional<milliseconds> interruptCut()
{
    if (!rkPlatformInterrupt::stopRequested()) return std::nullopt;
    return interruptWaitLeft();
}

milliseconds waitLeft()
{
    return rkPlatformInterrupt::stopRequested() ? interruptWaitLeft() : kStallTimeout;
}

bool stopRequested()
{
    return rkPlatformInterrupt::stopRequested();
}

bool waitUntil(std::chrono::steady_clock::time_point when)
{
    return waitOn<std::chrono::steady_clock>(when);
}

bool waitUntil(std::chrono::system_clock::time_point when)
{
    return waitOn<std::chrono::system_clock>(when);
}

}  // namespace rkPreRunRules
