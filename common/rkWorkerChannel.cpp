#include "common/rkWorkerChannel.h"

struct rkWorkerChannel::Report {
    int code;
    bool done = false;
};

rkWorkerChannel::rkWorkerChannel(Handler handler, Poster poster)
    : handler_(std::move(handler)), poster_(std::move(poster))
{}

std::shared_ptr<rkWorkerChannel> rkWorkerChannel::create(Handler handler, Poster poster)
{
    return std::shared_ptr<rkWorkerChannel>(new rkWorkerChannel(std::move(handler), std::move(poster)));
}

void rkWorkerChannel::send(int code)
{
    auto report = std::make_shared<Report>(Report{code});
    std::unique_lock lock(mutex_);
    // Posting under the lock that close() takes: once close() has returned, the poster is never
    // called again, so it may refer to a receiver that is about to go.
    if (closed_.load()) return;
    // The posted task holds the channel, never the receiver: it may run after the receiver is gone.
    poster_([self = shared_from_this(), report] { self->deliver(report); });
    handled_.wait(lock, [&] { return report->done || closed_.load(); });
}

void rkWorkerChannel::deliver(const std::shared_ptr<Report>& report)
{
    int code;
    {
        // Taking the sender's lock makes everything it wrote before sending visible here, however
        // the poster carried the task across threads.
        std::lock_guard lock(mutex_);
        code = report->code;
    }
    {
        std::lock_guard handlerLock(handlerMutex_);
        if (!closed_.load()) handler_(code);
    }
    std::lock_guard lock(mutex_);
    report->done = true;
    handled_.notify_all();
}

void rkWorkerChannel::close()
{
    std::lock_guard handlerLock(handlerMutex_);
    std::lock_guard lock(mutex_);
    closed_.store(true);
    handled_.notify_all();
}
