#include "platform/rkPlatformBoundedCall.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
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
    // The caller wakes as soon as the call returns: many calls in a row (one per drive of a
    // thousand) each cost the call's own time, not a poll period on top.
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool returned = false;
    };
    auto done = std::make_shared<Done>();
    const int requestsBefore = interruptWait ? 0 : rkPlatformInterrupt::stopRequestCount();
    rkPlatformThread thread;
    if (!thread.start([done, call = std::move(call)](const std::atomic<bool>&) {
            call();
            std::lock_guard lock(done->mutex);
            done->returned = true;
            done->changed.notify_all();
        }))
        return Result::timedOut;
    // A stop request and the deadline are polled: the request comes from a signal handler, which
    // can set a flag and nothing more.
    constexpr auto kPoll = std::chrono::milliseconds(10);
    Result result = Result::returned;
    for (;;) {
        {
            std::unique_lock lock(done->mutex);
            if (done->changed.wait_for(lock, kPoll, [&done] { return done->returned; })) break;
        }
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
