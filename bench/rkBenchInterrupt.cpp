/*
 * Turns a pending stop request into an exception, either at once or during a sleep.
 */
#include "bench/rkBenchInterrupt.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/rkPlatformInterrupt.h"

namespace rkBenchInterrupt {

void check()
{
    if (rkPlatformInterrupt::stopRequested()) throw std::runtime_error("interrupted");
}

void pause(double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
        check();
        // Slices of at most 100 ms bound the delay in noticing a request: 0.25 s is slept as about
        // 100, 100 and 50 ms.
        std::this_thread::sleep_for(std::min<Clock::duration>(end - now, std::chrono::milliseconds(100)));
    }
    check();
}

}  // namespace rkBenchInterrupt
