#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Tasks that other threads post for one receiving thread, which runs them when it waits. The
// command line and the tests use it as the receiver side of a worker channel.
class rkTaskQueue {
public:
    using Task = std::function<void()>;

    void post(Task task);
    // Runs the tasks that arrive until the deadline has passed or the condition holds; true if
    // the condition held.
    bool runUntil(const std::function<bool()>& condition, std::chrono::steady_clock::time_point deadline);
    // Runs the tasks that arrive within the given time.
    void runFor(std::chrono::milliseconds duration);

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Task> tasks_;
};
