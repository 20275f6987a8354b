/*
 * Makes write-behind waits last as long as a drive of a set rate would need, through a hook over
 * state shared by all threads. The constructor resets that state before it installs the hook, so
 * the first wait finds a valid rate.
 */
#include "support/rkSlowDrive.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/rkPlatformWriteBehind.h"

namespace {

using Clock = std::chrono::steady_clock;

std::mutex driveMutex;
double rate = 0.0;
// When the drive is done with what it was given so far: writers share the one drive.
Clock::time_point busyUntil{};
std::atomic<std::uint64_t> storedBytes{0};

void slowWait(std::uint64_t bytes)
{
    Clock::time_point done;
    {
        std::lock_guard lock(driveMutex);
        const auto takes = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(bytes) / rate));
        // Waits queue up: at 1000000 bytes a second, two of 500000 begun together end after 0.5
        // and 1 second. Idle time is not saved up, as the start is never before now.
        done = std::max(busyUntil, Clock::now()) + takes;
        busyUntil = done;
    }
    // Sleeps without the lock, so other writers can queue meanwhile; the bytes count only once the
    // wait is over.
    std::this_thread::sleep_until(done);
    storedBytes.fetch_add(bytes);
}

}  // namespace

rkSlowDrive::rkSlowDrive(double bytesPerSecond)
{
    {
        std::lock_guard lock(driveMutex);
        rate = bytesPerSecond;
        busyUntil = Clock::now();
    }
    storedBytes = 0;
    rkPlatformWriteBehind::setWaitHook(&slowWait);
}

rkSlowDrive::~rkSlowDrive()
{
    rkPlatformWriteBehind::setWaitHook(nullptr);
}

std::uint64_t rkSlowDrive::stored() const
{
    return storedBytes.load();
}
