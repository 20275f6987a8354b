#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

// A worker's sign of life on a drive, for whoever watches it from another thread. Steps deep below
// the worker (a chunk written, an entry removed, a folder listed) beat the heartbeat attached to
// the thread they run on, so a watcher can tell a long step that moves from a drive that no longer
// answers without every layer between them passing a callback down.
class rkPlatformProgress {
public:
    rkPlatformProgress();

    // From now on beat() on the calling thread beats this heartbeat; the thread keeps a share of
    // it, so an abandoned worker never beats freed memory.
    void attachToThisThread() const;
    static void detachFromThisThread();
    // Marks the calling thread's heartbeat, if it has one, as alive now.
    static void beat();
    // Marks this heartbeat as alive now, whatever thread asks.
    void beatNow() const;
    // Time since the latest beat on the monotonic clock.
    std::chrono::milliseconds sinceLastBeat() const;

private:
    std::shared_ptr<std::atomic<std::int64_t>> lastBeatMs_;
};
