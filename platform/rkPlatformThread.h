#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/rkPlatformNativeThread.h"

// One background thread with a stop flag and a timed stop. A thread that does not end within
// the timeout cannot be ended safely by force here, so it is abandoned: detached, left to finish
// its blocking call. Its body must therefore own (share) everything it touches; the stop flag it
// is handed lives as long as the thread itself.
class rkPlatformThread {
public:
    using Body = std::function<void(const std::atomic<bool>& stopRequested)>;
    enum class StopResult { idle, ended, abandoned };

    static constexpr std::chrono::milliseconds kStopTimeout{5000};

    rkPlatformThread() = default;
    ~rkPlatformThread();
    rkPlatformThread(const rkPlatformThread&) = delete;
    rkPlatformThread& operator=(const rkPlatformThread&) = delete;

    // Stops a thread of an earlier start first. False when no thread could be created. stackBytes
    // 0 takes the system's default.
    bool start(Body body, std::size_t stackBytes = 0);
    // Sets the stop flag and waits up to timeout; afterwards the role is idle in every case.
    StopResult stop(std::chrono::milliseconds timeout = kStopTimeout);
    // The same with a deadline, so that many threads asked to stop at once share one wait.
    StopResult stopBy(std::chrono::steady_clock::time_point deadline);
    // Sets the stop flag only; a later stop waits.
    void requestStop();
    // Lets a thread that is about to end by itself do so unwatched: no stop flag, no wait; the role
    // reads idle at once. For a thread whose remaining work reaches nothing of its owner.
    void release();
    // Started and not yet ended by itself or stopped.
    bool isRunning() const;
    // Threads given up on by stop() that have not yet returned from their blocking call.
    static int abandonedStillRunning();
    // Tests play a system that cannot start another thread while this is set.
    static void setRefuseStarts(bool refuse);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    rkPlatformNativeThread thread_;
};
