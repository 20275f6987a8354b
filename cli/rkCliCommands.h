#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/rkCliDriveArgument.h"
#include "drives/rkTestMode.h"
#include "drives/rkValidationWorker.h"
#include "runs/rkFileCopyWorker.h"

class rkCliConsole;

struct rkCliThroughputOptions {
    std::vector<rkCliDriveArgument> drives;
    std::uint32_t minutes = 1;
    rkTestMode mode = rkTestMode::write;
    std::uint32_t seconds = 0;      // 0: the timed phase lasts the minutes
    std::string json;               // empty: no JSON report
    std::string report;             // empty: no report page
    std::string prometheus;         // empty: no metrics file
    std::uint32_t fillPercent = 0;  // 0: the drives are tested as they are
    bool fillWrite = false;         // the placeholders are written where they cannot be reserved
    // The timed phase begins then, however soon validation is done; as the user wrote it too.
    std::optional<std::chrono::system_clock::time_point> startAt;
    std::string startAtText;
    // The site run this test is part of, written into its JSON report so that a merge tells it
    // from a report an earlier run left; empty: none.
    std::string runId;
    // The arguments as given, for the reports.
    std::vector<std::string> commandLine;
};

// The recording check takes the throughput test's drives, duration and reports (its mode aside).
struct rkCliRecordOptions {
    rkCliThroughputOptions run;
    std::uint32_t fps = 25;
    std::uint32_t bufferMs = 2000;
    std::uint32_t playback = 0;
    // After the check, the largest camera count each drive carries, in steps of that many seconds.
    bool headroom = false;
    std::uint32_t headroomSeconds = 10;
};

// Reports of many hosts merged into one site's verdict.
struct rkCliMergeOptions {
    std::vector<std::string> reports;
    std::string report;  // empty: no site page
    std::string json;    // empty: no site JSON
    std::string expect;  // empty: whichever hosts reported are the site
    // The runs whose reports count, this run first, then earlier runs whose reports stand for the
    // hosts this run did not test again; empty: every report counts.
    std::vector<std::string> runIds;
    // Why each host without a report of these runs has none, as the controller saw it; empty: none.
    std::string status;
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

// Data that stops moving for this long (a copy, a report being written) lies on a drive that no
// longer answers.
inline constexpr std::chrono::seconds rkCliDataStallTimeout{30};

// The program's stdout and stderr.
struct rkCliStreams {
    std::FILE* out;
    std::FILE* err;
};

// Each returns the process's exit code.
int rkCliListDrives(rkCliConsole& console);
// Reports for "-" go to streams.out, the program's own error lines to streams.err.
int rkCliRunThroughput(const rkCliThroughputOptions& options, rkCliConsole& console, const rkCliStreams& streams);
int rkCliRunRecord(const rkCliRecordOptions& options, rkCliConsole& console, const rkCliStreams& streams);
int rkCliRunCopy(const rkCliCopyOptions& options, rkCliConsole& console);
// Throws rkCliUsageError, naming the file, for a report or hosts file that cannot be read or is no
// report this build reads.
int rkCliRunMerge(const rkCliMergeOptions& options, rkCliConsole& console, const rkCliStreams& streams);
