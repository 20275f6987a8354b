#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/rkCliDriveArgument.h"
#include "drives/rkValidationWorker.h"
#include "runs/rkFileCopyWorker.h"

class rkCliConsole;

struct rkCliThroughputOptions {
    std::vector<rkCliDriveArgument> drives;
    std::uint32_t minutes = 1;
    std::int32_t mode = 0;
    std::uint32_t seconds = 0;  // 0: the timed phase lasts the minutes
    std::string json;           // empty: no JSON report
    std::string report;         // empty: no report page
};

// The recording check takes the throughput test's drives, duration and reports (its mode aside).
struct rkCliRecordOptions {
    rkCliThroughputOptions run;
    std::uint32_t fps = 25;
    std::uint32_t bufferMs = 2000;
};

struct rkCliCopyOptions {
    std::string source;
    std::string destination;
    std::uint32_t sizeMB = rkFileCopyWorker::kDefaultFileSizeMB;
};

// The workers' pauses give a person time to read a dialog's lines; the command line prints each
// line as it comes and goes on at once.
inline constexpr rkValidationPauses rkCliValidationPauses = rkValidationPauses::none();
inline constexpr rkFileCopyPauses rkCliCopyPauses = rkFileCopyPauses::none();

// Each returns the process's exit code.
int rkCliListDrives(rkCliConsole& console);
int rkCliRunThroughput(const rkCliThroughputOptions& options, rkCliConsole& console);
int rkCliRunRecord(const rkCliRecordOptions& options, rkCliConsole& console);
int rkCliRunCopy(const rkCliCopyOptions& options, rkCliConsole& console);
