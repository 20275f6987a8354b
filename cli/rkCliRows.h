#pragma once

#include <string>
#include <vector>

#include "runs/rkThroughputRun.h"

// The rate list as text: aligned under its headings for a person (columns as wide in characters
// as their longest cell), one tab-separated line per drive for a script. Drive paths are escaped
// (see rkCliEscaped).
namespace rkCliRows {
std::vector<std::string> aligned(const std::vector<rkThroughputRun::Row>& rows);
std::vector<std::string> tabSeparated(const std::vector<rkThroughputRun::Row>& rows);
// One line per drive and measured direction as judged at the end, with the figures of the report
// page's summary: the verdict, the reason of a "Problem" right after it, the need, the average and
// the sustained rate, e.g. "Write on /mnt/video2/: Problem (average 7.802 MB/s below the 8.800 MB/s
// needed); need 8.800 MB/s, average 7.802 MB/s, sustained 7.113 MB/s".
std::vector<std::string> verdicts(const std::vector<rkThroughputRun::Row>& judged);
}  // namespace rkCliRows
