/*
 * Runs a body on a native thread and stops it within a deadline. Owner and worker each hold a
 * share of Shared, so a worker that is given up can still set its flags after the owner is gone.
 * stopBy raises the stop flag, waits for ended, then joins the thread or detaches it as abandoned.
 * The mutex guards ended and abandoned.
 */
#include "platform/rkPlatformThread.h"

#include <condition_variable>
#include <mutex>

struct rkPlatformThread::Shared {
    std::atomic<bool> stopRequested{false};
    std::mutex mutex;
    std::condition_variable endedSignal;
    bool ended = false;
    bool abandoned = false;
};

namespace {
std::atomic<int> abandonedThreads{0};
std::atomic<bool> refuseStarts{false};
}  // namespace

rkPlatformThread::~rkPlatformThread()
{
    stop();
}

bool rkPlatformThread::start(Body body, std::size_t stackBytes)
{
    // One object runs one body at a time; an earlier one is stopped or given up here even if the
    // new start is then refused.
    stop();
    if (refuseStarts.load()) return false;
    auto shared = std::make_shared<Shared>();
    const bool started = thread_.start(
        [shared, body = std::move(body)] {
            try {
                body(shared->stopRequested);
            } catch (...) {
                // Bodies guard themselves; this only keeps a stray exception from ending the process.
            }
            std::lock_guard lock(shared->mutex);
            shared->ended = true;
            // stopBy sets abandoned and raises the count under this same mutex, so the count is
            // lowered only after it was raised for this thread.
            if (shared->abandoned) abandonedThreads.fetch_sub(1);
            shared->endedSignal.notify_all();
        },
        stackBytes);
    if (!started) return false;
    // Set only once the thread runs, so a non-null shared_ means there is a thread to join or
    // detach.
    shared_ = std::move(shared);
    return true;
}

rkPlatformThread::StopResult rkPlatformThread::stop(std::chrono::milliseconds timeout)
{
    return stopBy(std::chrono::steady_clock::now() + timeout);
}

void rkPlatformThread::requestStop()
{
    if (shared_) shared_->stopRequested.store(true, std::memory_order_relaxed);
}

rkPlatformThread::StopResult rkPlatformThread::stopBy(std::chrono::steady_clock::time_point deadline)
{
    if (!shared_) return StopResult::idle;
    shared_->stopRequested.store(true, std::memory_order_relaxed);
    bool ended;
    {
        std::unique_lock lock(shared_->mutex);
        // The predicate also catches a body that ended before the wait began, whose signal nobody
        // received.
        ended = shared_->endedSignal.wait_until(lock, deadline, [this] { return shared_->ended; });
        if (!ended) {
            shared_->abandoned = true;
            abandonedThreads.fetch_add(1);
        }
    }
    if (ended) {
        thread_.join();
    } else {
        // Has to come before detach, which drops the native handle that the cancel works on.
        thread_.cancelBlockingCall();
        thread_.detach();
    }
    shared_.reset();
    return ended ? StopResult::ended : StopResult::abandoned;
}

void rkPlatformThread::release()
{
    // Unlike stopBy, this asks for no stop and leaves abandoned false, so the thread is not
    // counted in abandonedStillRunning.
    if (!shared_) return;
    thread_.detach();
    shared_.reset();
}

bool rkPlatformThread::isRunning() const
{
    if (!shared_) return false;
    std::lock_guard lock(shared_->mutex);
    return !shared_->ended;
}

int rkPlatformThread::abandonedStillRunning()
{
    return abandonedThreads.load();
}

void rkPlatformThread::setRefuseStarts(bool refuse)
{
    refuseStarts.store(refuse);
}
