#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// How a worker reports to its receiver: send() hands a code to the receiver's thread and blocks
// until the handler has run there, or until the receiver closes the channel. After close() no
// handler runs again, so a report from a worker that outlived its receiver changes nothing.
class rkWorkerChannel : public std::enable_shared_from_this<rkWorkerChannel> {
public:
    using Handler = std::function<void(int code)>;
    // Queues a task for the receiver's thread and returns at once; it never runs the task itself.
    // It is not called again once close() has returned.
    using Poster = std::function<void(std::function<void()> task)>;

    static std::shared_ptr<rkWorkerChannel> create(Handler handler, Poster poster);

    void send(int code);
    // Wakes every waiting sender; later sends return at once. Safe from inside a handler.
    void close();
    bool isClosed() const { return closed_.load(); }

private:
    struct Report;
    rkWorkerChannel(Handler handler, Poster poster);
    void deliver(const std::shared_ptr<Report>& report);

    Handler handler_;
    Poster poster_;
    // Held while a handler runs, so close() from another thread waits until it has returned.
    std::recursive_mutex handlerMutex_;
    std::mutex mutex_;
    std::condition_variable handled_;
    std::atomic<bool> closed_{false};
};
