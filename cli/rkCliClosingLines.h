#pragma once

#include <string>
#include <vector>

class rkRunRecord;

// The lines the throughput command ends with, made from the record that the JSON and the page come
// from, so that all three tell the same verdicts, figures and reasons: after a timed test "Test
// Complete" (unless it was stopped), the status, the progress, the result and one verdict line per
// drive and measured direction (see rkCliRows::verdicts); after a validation that failed, the
// line naming the drive, the step and its figures; after one that was aborted, the status. Names
// and reasons are escaped for the terminal.
std::vector<std::string> rkCliClosingLines(const rkRunRecord& record);
