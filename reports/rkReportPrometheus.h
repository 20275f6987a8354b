#pragma once

#include <string>
#include <vector>

#include "runs/rkRecordingRun.h"

class rkRunRecord;

// A run's figures in the Prometheus text exposition format, for node_exporter's textfile
// collector: one gauge per figure, labelled with the host, the drive and the direction ("write",
// "read", "record", "playback"), and whether the run as a whole passed. A drive whose name is no
// UTF-8 is labelled with its bytes in hex (drive_hex) and its name with those bytes as "?".
namespace rkReportPrometheus {

// The throughput test's.
std::string text(const rkRunRecord& record);
// The recording check's.
std::string text(const rkRunRecord& record, const std::vector<rkRecordingRun::Drive>& judged);

}  // namespace rkReportPrometheus
