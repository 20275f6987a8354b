#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "common/rkTaskQueue.h"
#include "common/rkWorkerChannel.h"

// The receiving side of a worker in tests: reports are handled on the test's own thread while it
// waits in runUntil, the way a dialog handles them on its thread.
template <typename Record>
class rkReportRecorder {
public:
    using Capture = std::function<Record(int code)>;

    explicit rkReportRecorder(Capture capture)
        : capture_(std::move(capture)),
          channel_(rkWorkerChannel::create([this](int code) { records.push_back(capture_(code)); },
                                           [this](std::function<void()> task) { queue_.post(std::move(task)); }))
    {}
    ~rkReportRecorder() { channel_->close(); }

    std::shared_ptr<rkWorkerChannel> channel() const { return channel_; }
    bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        return queue_.runUntil(condition, std::chrono::steady_clock::now() + timeout);
    }

    std::vector<Record> records;

private:
    Capture capture_;
    rkTaskQueue queue_;
    std::shared_ptr<rkWorkerChannel> channel_;
};
