/*
 * Overwrites the result cell of a drive's write or read direction once no data has moved in it for
 * kShownAfter. Each sampled table either resets a direction's last-moved time or measures the
 * silence since. Only the display cells change; the sampled rows keep their verdicts.
 */
#include "dialogs/rkSilentDirections.h"

#include "common/rkUtilsFormat.h"

void rkSilentDirections::start(Clock::time_point startedAt)
{
    startedAt_ = startedAt;
    // Old entries would outlast the new start time, since try_emplace never overwrites.
    movedAt_.clear();
}

void rkSilentDirections::mark(const std::vector<rkThroughputRun::Row>& rows, std::vector<rkListRow>& cells,
                              Clock::time_point now)
{
    for (std::size_t i = 0; i < rows.size() && i < cells.size(); ++i) {
        markDirection(rows[i].drive, "written to", rows[i].write, rkThroughputRun::kWriteColumns, cells[i], now);
        markDirection(rows[i].drive, "read from", rows[i].read, rkThroughputRun::kReadColumns, cells[i], now);
    }
}

void rkSilentDirections::markDirection(const std::string& drive, const char* role,
                                       const rkThroughputRun::Direction& direction,
                                       const rkThroughputRun::DirectionColumns& columns, rkListRow& cells,
                                       Clock::time_point now)
{
    // A direction whose thread ended on a failure of its own says so in its verdict already.
    if (!direction.measured || direction.failed) return;
    // A direction first seen here counts its silence from the start, so one that never moves data
    // is still reported.
    auto& movedAt = movedAt_.try_emplace({drive, role}, startedAt_).first->second;
    // The current rate covers the span since the sample before: above zero, data moved in it.
    if (direction.currentMBps > 0.0) {
        movedAt = now;
        return;
    }
    const auto still = std::chrono::duration_cast<std::chrono::milliseconds>(now - movedAt);
    if (still < kShownAfter) return;
    // Rounded down to whole seconds: a silence of 12,900 ms, if past the threshold, shows as 12 s.
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(still).count();
    rkListCell& result = cells[static_cast<std::size_t>(columns.result)];
    result.text = rkFormat("Not answering (%lld s)", seconds);
    result.toolTip = result.text + ": no data " + role + " the drive for " + std::to_string(seconds) +
                     " s; the drive does not answer";
}
