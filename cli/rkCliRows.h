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
// One line per drive and measured direction as judged at the end: the verdict, the reason a
// direction failed right after it, and the sustained rate, e.g.
// "Write on /mnt/video1/: Problem (write failed: No space left on device); sustained 0.000 MB/s".
std::vector<std::string> verdicts(const std::vector<rkThroughputRun::Row>& judged);
}  // namespace rkCliRows
