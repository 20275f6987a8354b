#pragma once

#include <string>
#include <vector>

class rkRunRecord;

// The lines the throughput command ends with, made from the record that the JSON and the page come
// from, so that all three tell the same verdicts, figures and reasons: after a timed test "Test
// Complete" (unless it was stopped), the status, the progress, the result and one verdict line per
// drive and measured direction (see rkCliRows::verdicts), the plan's facts (rkCliPlanFactLines) and, for a timed
// phase stopped before its end, rkCliStoppedLine; after a validation
// that failed, the line naming the drive, the step and its figures; after one that was aborted, the status. Names and
// reasons are escaped for the terminal.
std::vector<std::string> rkCliClosingLines(const rkRunRecord& record);

// What the plan's drives were tested at and asked for beside their rates: a line for each drive
// filled for the test ("Tested with the drive 60 % full: ROOT"), then one for each drive that asks
// for a number of days kept, with its retention verdict and figures.
std::vector<std::string> rkCliPlanFactLines(const rkRunRecord& record);

// For a timed phase stopped before its end, the line that says its verdicts prove nothing ("Stopped
// after 3 of 10 seconds: not proven"); empty for any other test.
std::string rkCliStoppedLine(const rkRunRecord& record);
