/*
 * Runs a worker's body on a thread of its own, beating a heartbeat around each report and after
 * each pause, and stops an earlier run before starting another.
 */
#include "platform/rkPlatformWorker.h"

#include <thread>

void rkPlatformWorker::Link::report(int code) const
{
    progress_.beatNow();
    channel_->send(code);
    progress_.beatNow();
}

void rkPlatformWorker::Link::pause(std::chrono::milliseconds duration) const
{
    std::this_thread::sleep_for(duration);
    progress_.beatNow();
}

rkPlatformWorker::~rkPlatformWorker()
{
    stopWorker();
}

void rkPlatformWorker::startWorker(std::shared_ptr<rkWorkerChannel> channel, Body body)
{
    stopWorker();
    // The closure holds the channel, heartbeat and body itself, so nothing in it refers back to
    // this object.
    thread_.start([link = Link(std::move(channel), progress_), body = std::move(body)](const std::atomic<bool>& stop) {
        link.progress_.attachToThisThread();
        body(link, stop);
    });
}

rkPlatformThread::StopResult rkPlatformWorker::stopWorker(std::chrono::milliseconds timeout)
{
    return thread_.stop(timeout);
}

void rkPlatformWorker::release()
{
    thread_.release();
}
