#include "common/rkTaskQueue.h"

#include <algorithm>

void rkTaskQueue::post(Task task)
{
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    posted_.notify_one();
}

bool rkTaskQueue::runUntil(const std::function<bool()>& condition, std::chrono::steady_clock::time_point deadline)
{
    // The condition may change without a task (a worker thread ending), so it is looked at again
    // every few milliseconds as well.
    constexpr auto kRecheck = std::chrono::milliseconds(5);
    for (;;) {
        if (condition && condition()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        Task task;
        {
            std::unique_lock lock(mutex_);
            if (!posted_.wait_until(lock, std::min(deadline, now + kRecheck), [this] { return !tasks_.empty(); }))
                continue;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

void rkTaskQueue::runFor(std::chrono::milliseconds duration)
{
    runUntil({}, std::chrono::steady_clock::now() + duration);
}
