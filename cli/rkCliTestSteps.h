#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/rkCliCommands.h"
#include "cli/rkCliDriveArgument.h"
#include "runs/rkPreRun.h"
#include "runs/rkRunRecord.h"

class rkCliConsole;
class rkDriveLocks;
class rkTestPlan;

// What every timed test of the command line does around its own timed phase: the plan from the
// arguments, the steps before the timed phase (runs/rkPreRun) printed on the console, and the
// reports.
namespace rkCliTestSteps {

// Builds the plan the way the main window does.
bool buildPlan(rkTestPlan& plan, const std::vector<rkCliDriveArgument>& drives);
// What the options ask of the steps before the timed phase.
rkPreRunOptions preRunOptions(const rkCliThroughputOptions& options);
// The steps before the timed phase, printed on the console.
rkPreRun::Prepared prepareDrives(const rkCliThroughputOptions& options, const rkTestSettings& settings,
                                 const std::shared_ptr<rkDriveLocks>& locks, rkRunRecord& record,
                                 rkCliConsole& console);
// Removes the placeholders of the options' fill from every drive of the plan but the silent ones.
void removeFills(const rkCliThroughputOptions& options, const rkTestSettings& settings,
                 const std::vector<std::string>& silent);
// Closes the record of a test whose steps before its timed phase did not succeed and prints its
// closing lines.
void endWithoutRun(const rkPreRun::Prepared& prepared, rkRunRecord& record, rkCliConsole& console);
// Writes the report to its target (nothing for an empty one; "-" is streams.out). A write that
// makes no progress for stallTimeout (a drive that stopped answering, a FIFO whose reader
// stopped) is given up, as is one Ctrl-C ends; what it made is removed. False, with the line on
// streams.err, when the report did not arrive whole.
bool writeReport(const std::string& target, const std::function<std::string()>& text, const rkCliStreams& streams,
                 std::chrono::milliseconds stallTimeout = rkCliDataStallTimeout);

}  // namespace rkCliTestSteps
