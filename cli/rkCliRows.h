#pragma once

#include <string>
#include <vector>

#include "runs/rkThroughputRun.h"

// The rate list as text: aligned under its headings for a person, one tab-separated line per
// drive for a script.
namespace rkCliRows {
std::vector<std::string> aligned(const std::vector<rkThroughputRun::Row>& rows);
std::vector<std::string> tabSeparated(const std::vector<rkThroughputRun::Row>& rows);
}  // namespace rkCliRows
