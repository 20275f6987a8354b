#pragma once

#include <string>
#include <vector>

#include "runs/rkRecordingRun.h"

class rkRunRecord;

// The reports of a recording check: the JSON a script reads and the page an installer hands over,
// both from the same record (the machine, the plan, the validation, the final texts) and the same
// judged drives, so that they cannot tell two stories.
namespace rkRecordingReport {

std::string json(const rkRunRecord& record, const rkRecordingRun::Settings& settings,
                 const std::vector<rkRecordingRun::Drive>& judged);
std::string page(const rkRunRecord& record, const rkRecordingRun::Settings& settings,
                 const std::vector<rkRecordingRun::Drive>& judged);
// A file name to offer for the page: "recording-report-HOST-YYYYMMDD-HHMMSS.html".
std::string fileName(const rkRunRecord& record);
// The style rules of the lateness chart, for a page that shows one.
std::string latenessChartStyle();
// The worst lateness of each second as an inline SVG chart against a dashed line at the buffer,
// with a mark on every second that dropped frames; `label` is escaped here.
std::string latenessChart(const rkRecordingRun::Drive& drive, std::uint32_t bufferMs, std::uint32_t seconds,
                          const std::string& label);

}  // namespace rkRecordingReport
