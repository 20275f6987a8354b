#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "common/rkWorkerChannel.h"
#include "platform/rkPlatformProgress.h"
#include "platform/rkPlatformThread.h"

// What the workers behind the dialogs and the command line share: one run on a thread of its own
// that reports through a channel, a heartbeat from which a watcher tells a long step from a drive
// that no longer answers, and a timed stop that gives up a worker held by a drive. A worker's body
// owns (shares) everything it touches, so that an abandoned worker never reaches freed memory.
class rkPlatformWorker {
public:
    // The worker thread's end of the plumbing; a copy is the same channel and heartbeat.
    class Link {
    public:
        // Hands the code to the receiver and waits until it has been handled there, or the channel
        // closed. The heartbeat beats on both sides of the wait: a receiver that takes its time is
        // never taken for a drive that hangs.
        void report(int code) const;
        // A pause for a person to read a line: a sign of life, not a stall.
        void pause(std::chrono::milliseconds duration) const;
        void beat() const { progress_.beatNow(); }

    private:
        friend class rkPlatformWorker;
        Link(std::shared_ptr<rkWorkerChannel> channel, rkPlatformProgress progress)
            : channel_(std::move(channel)), progress_(std::move(progress))
        {}

        std::shared_ptr<rkWorkerChannel> channel_;
        rkPlatformProgress progress_;
    };
    using Body = std::function<void(const Link& link, const std::atomic<bool>& stopRequested)>;

    rkPlatformWorker(const rkPlatformWorker&) = delete;
    rkPlatformWorker& operator=(const rkPlatformWorker&) = delete;

    // Asks the worker to end, waits up to the timeout and then abandons it; a user who asked to
    // stop now is given a shorter wait. Close the channel first: a worker waiting on a report from
    // a receiver that is itself waiting here cannot end.
    rkPlatformThread::StopResult stopWorker(std::chrono::milliseconds timeout = rkPlatformThread::kStopTimeout);
    // After its last report a worker may only pause and end: it is left to do so by itself, so that
    // whoever showed it need not wait out the pause.
    void release();
    bool isRunning() const { return thread_.isRunning(); }
    // How long ago the worker last made progress (a report, a pause, or a step deep below it that
    // beats the heartbeat of its thread); safe to ask from any thread at any time.
    std::chrono::milliseconds sinceProgress() const { return progress_.sinceLastBeat(); }

protected:
    rkPlatformWorker() = default;
    // Stops a worker still running, like stopWorker().
    ~rkPlatformWorker();

    // Runs the body on the worker's thread with the heartbeat attached there. A worker object runs
    // once: a second start stops the first run before it begins.
    void startWorker(std::shared_ptr<rkWorkerChannel> channel, Body body);

private:
    rkPlatformProgress progress_;
    rkPlatformThread thread_;
};
