#include "platform/rkPlatformBoundedCall.h"

#include <atomic>
#include <memory>
#include <thread>

#include "platform/rkPlatformInterrupt.h"
#include "platform/rkPlatformThread.h"

namespace rkPlatformBoundedCall {

Result run(std::function<void()> call, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    auto returned = std::make_shared<std::atomic<bool>>(false);
    const int requestsBefore = rkPlatformInterrupt::stopRequestCount();
    rkPlatformThread thread;
    if (!thread.start([returned, call = std::move(call)](const std::atomic<bool>&) {
            call();
            returned->store(true);
        }))
        return Result::timedOut;
    const auto deadline = timeout.count() > 0 ? Clock::now() + timeout : Clock::time_point::max();
    // Polled rather than signalled: the stop request comes from a signal handler, which can set a
    // flag and nothing more.
    constexpr auto kPoll = std::chrono::milliseconds(10);
    Result result = Result::returned;
    while (!returned->load()) {
        if (rkPlatformInterrupt::stopRequestCount() != requestsBefore) {
            result = Result::interrupted;
            break;
        }
        if (Clock::now() >= deadline) {
            result = Result::timedOut;
            break;
        }
        std::this_thread::sleep_for(kPoll);
    }
    thread.stop(result == Result::returned ? rkPlatformThread::kStopTimeout : std::chrono::milliseconds(0));
    return result;
}

}  // namespace rkPlatformBoundedCall
