#include "platform/rkPlatformBoundedCall.h"

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

#include "platform/rkPlatformInterrupt.h"
#include "platform/rkPlatformProgress.h"
#include "platform/rkPlatformThread.h"

namespace rkPlatformBoundedCall {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the call until `expired` says the time is up, or a stop request comes: one made after
// the call began, or any with `interruptWait`, which then gives the call that long to return.
Result runUntil(std::function<void()> call, const std::function<bool(Clock::time_point now)>& expired,
                const std::function<std::chrono::milliseconds()>& interruptWait = nullptr)
{
    auto returned = std::make_shared<std::atomic<bool>>(false);
    const int requestsBefore = interruptWait ? 0 : rkPlatformInterrupt::stopRequestCount();
    rkPlatformThread thread;
    if (!thread.start([returned, call = std::move(call)](const std::atomic<bool>&) {
            call();
            returned->store(true);
        }))
        return Result::timedOut;
    // Polled rather than signalled: the stop request comes from a signal handler, which can set a
    // flag and nothing more.
    constexpr auto kPoll = std::chrono::milliseconds(10);
    Result result = Result::returned;
    while (!returned->load()) {
        if (rkPlatformInterrupt::stopRequestCount() != requestsBefore) {
            if (interruptWait)
                return thread.stop(interruptWait()) == rkPlatformThread::StopResult::ended ? Result::returned
                                                                                           : Result::interrupted;
            result = Result::interrupted;
            break;
        }
        if (expired(Clock::now())) {
            result = Result::timedOut;
            break;
        }
        std::this_thread::sleep_for(kPoll);
    }
    thread.stop(result == Result::returned ? rkPlatformThread::kStopTimeout : std::chrono::milliseconds(0));
    return result;
}

}  // namespace

Result run(std::function<void()> call, std::chrono::milliseconds timeout)
{
    const auto deadline = timeout.count() > 0 ? Clock::now() + timeout : Clock::time_point::max();
    return runUntil(std::move(call), [deadline](Clock::time_point now) { return now >= deadline; });
}

Result run(std::function<void()> call, std::chrono::milliseconds stallTimeout,
           const std::function<std::uint64_t()>& progress)
{
    std::uint64_t seen = progress();
    Clock::time_point movedAt = Clock::now();
    return runUntil(std::move(call), [&](Clock::time_point now) {
        if (const std::uint64_t steps = progress(); steps != seen) {
            seen = steps;
            movedAt = now;
        }
        return now - movedAt >= stallTimeout;
    });
}

Result runBeating(std::function<void()> call, std::chrono::milliseconds stallTimeout,
                  const std::function<std::chrono::milliseconds()>& interruptWait)
{
    auto progress = std::make_shared<rkPlatformProgress>();
    return runUntil(
        [progress, call = std::move(call)] {
            progress->attachToThisThread();
            call();
            rkPlatformProgress::detachFromThisThread();
        },
        [&](Clock::time_point) { return progress->sinceLastBeat() >= stallTimeout; }, interruptWait);
}

}  // namespace rkPlatformBoundedCall
