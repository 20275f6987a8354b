#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "runs/rkRecordingRun.h"
#include "runs/rkRunRecord.h"

// A JSON report read back into the records its writer took: the run's record and, for a recording
// check, its settings and judged drives. Written again, it gives the same text.
struct rkReadReport {
    explicit rkReadReport(rkRunRecord record) : record(std::move(record)) {}

    // A recording check ("mode": "record"); otherwise a throughput test.
    bool recording = false;
    rkRunRecord record;
    rkRecordingRun::Settings settings;
    std::vector<rkRecordingRun::Drive> recorded;

    // The report as its own writer makes it.
    std::string json() const;
};

namespace rkReportReader {

// Why a text is not a report this build reads: not JSON, another layout, or a field missing or of
// the wrong kind.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A host's name is shown in every row of its drives: no system names a host longer (Windows
// allows 255 characters of up to three bytes), so no damaged file repeats megabytes per row.
inline constexpr std::size_t kMaxHostNameBytes = 1024;

// Throws Error, whose text says what is wrong ("schemaVersion 3: this korvel-stt reads 2").
rkReadReport read(const std::string& text);

}  // namespace rkReportReader
