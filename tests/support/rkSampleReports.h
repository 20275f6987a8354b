#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "drives/rkTestMode.h"
#include "runs/rkRecordingRun.h"
#include "runs/rkRunRecord.h"

// Records of finished tests made up in the test, without a drive, so that the reports written
// from them through the real writers hold every block a report can hold: health with and without
// data, fill, retention, names that are not UTF-8, problems with their reasons.
struct rkSamplePlan {
    std::string host = "rec-01";
    // Drive roots; each takes part unless ignored.
    std::vector<std::string> drives = {"/mnt/video1/"};
    // Drives that end "Problem" (a direction short of its need, frames dropped).
    std::set<std::string> problems;
    std::set<std::string> ignored;
    rkTestMode mode = rkTestMode::write;
    std::uint32_t seconds = 5;
    // Placeholders took the drives to this percent full; 0 for none.
    std::uint32_t fillPercent = 0;
    // Days of retention asked of the first drive; 0 for none.
    std::uint32_t retentionDays = 0;
    // The test never reached its timed phase: validation failed at the first drive.
    bool validationFailed = false;
    // The test was stopped: before its timed phase (0), or in it after that many seconds (fewer
    // than `seconds`); never when negative.
    int stoppedAfter = -1;
    // The local time's offset from UTC, in minutes.
    int utcOffsetMinutes = 60;
};

// The record of a throughput test of the plan.
rkRunRecord rkSampleThroughputRecord(const rkSamplePlan& plan);
std::string rkSampleThroughputJson(const rkSamplePlan& plan);

// A recording check of the plan, with playback streams and a headroom search when asked.
struct rkSampleRecording {
    rkRunRecord record;
    rkRecordingRun::Settings settings;
    std::vector<rkRecordingRun::Drive> judged;
};
rkSampleRecording rkSampleRecordingCheck(const rkSamplePlan& plan, std::uint32_t playback, bool headroom);
std::string rkSampleRecordingJson(const rkSamplePlan& plan, std::uint32_t playback, bool headroom);
