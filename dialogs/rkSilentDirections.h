#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/rkDialogView.h"
#include "runs/rkThroughputRun.h"

// While a test runs, a drive that stops answering moves no data at all, and its average alone
// would keep it "OK" to the end: this remembers when each direction of each drive last moved data
// and, once one has been still for kShownAfter, says so in its Result cell until it moves again.
// The verdict at the end is the run's, never this.
class rkSilentDirections {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kShownAfter{2000};

    // Every direction counts as having moved at the start.
    void start(Clock::time_point startedAt);
    // Notes what each sampled row moved at `now` and marks the Result cell (in `cells`, one per
    // row) of each direction still for kShownAfter.
    void mark(const std::vector<rkThroughputRun::Row>& rows, std::vector<rkListRow>& cells, Clock::time_point now);

private:
    void markDirection(const std::string& drive, const char* role, const rkThroughputRun::Direction& direction,
                       const rkThroughputRun::DirectionColumns& columns, rkListRow& cells, Clock::time_point now);

    Clock::time_point startedAt_{};
    std::map<std::pair<std::string, std::string>, Clock::time_point> movedAt_;
};
