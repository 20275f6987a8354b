#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "platform/rkPlatformClock.h"

class rkRunRecord;

// What makes a JSON report one of many that can be put side by side: the layout it follows, the
// tool, the host and when it measured, the command that ran, and the volume under each drive.
// Both timed tests' reports take these from one place, and the reader takes them back.
namespace rkReportOrigin {

// The layout of the reports this build writes; it reads those back to the oldest below, and
// refuses any other rather than guess at it. Version 3 added the run's "outcome" and "secondsRun",
// version 4 its overall "verdict" and "reasons".
inline constexpr int kSchemaVersion = 4;
inline constexpr int kOldestSchemaVersionRead = 2;
inline constexpr const char* kToolName = "korvel-stt";

// A run id names one site run on every host: 1 to kMaxRunIdBytes letters, digits, '.', '_', ':'
// or '-', so that it stays one word in a file name, a command line and a page.
inline constexpr std::size_t kMaxRunIdBytes = 64;
bool isRunId(const std::string& text);

// "2026-12-16T22:15:03.250+01:00": the local time with its offset from UTC.
std::string isoTime(const rkPlatformClock::LocalTime& time);
// The same text read back; false for anything else (a time without an offset among it).
bool parseIsoTime(const std::string& text, rkPlatformClock::LocalTime& time);

// Adds "schemaVersion", "tool", "host", "startedAt" and "commandLine".
void addJson(nlohmann::json& report, const rkRunRecord& record);
// The "volume" object of a drive of the plan: its file system, device, mount options and mount
// point, and the model and serial of the disk it lies on where the health block names exactly one.
nlohmann::json volumeJson(const rkRunRecord& record, const std::string& drive);

}  // namespace rkReportOrigin
