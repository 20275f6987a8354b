#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/rkCliDriveArgument.h"
#include "drives/rkDriveLocks.h"
#include "platform/rkPlatformThread.h"
#include "runs/rkRunRecord.h"

class rkCliConsole;
class rkTestPlan;
class rkValidationWorker;

// The steps every timed test of the command line takes around its own timed phase: the plan from
// the arguments, validation, the volumes' facts, the check that the drives are still the locked
// ones, the wait for the end and the reports.
namespace rkCliTestSteps {

enum class Validation { succeeded, failed, aborted };

// A drive step that has made no progress for this long is a drive that no longer answers: the
// time a stream is given to stop.
inline constexpr auto kStallTimeout = rkPlatformThread::kStopTimeout;
// How long a worker or stream is given once the user has asked to stop at once.
inline constexpr auto kInterruptWait = std::chrono::milliseconds(500);

// Builds the plan the way the main window does: a free slot, reset, stored, counted.
bool buildPlan(rkTestPlan& plan, const std::vector<rkCliDriveArgument>& drives);
// Runs the worker to its end, printing its lines; the space figures go into the record.
Validation validate(rkValidationWorker& worker, rkRunRecord& record, rkCliConsole& console, std::string& failure);
// The volumes' facts for the reports, asked where a drive that hangs or Ctrl-C ends the wait; the
// failure line names the drive that did not answer.
Validation gatherVolumeFacts(const rkTestPlan& plan, std::map<std::string, rkRunRecord::VolumeFacts>& facts, std::string& failure);
// Of these drives, those whose root no longer names the folder that was locked for the test
// (unmounted, or another drive mounted there); none when the drives do not answer in time.
std::vector<std::string> changedDrives(const std::shared_ptr<rkDriveLocks>& locks, const std::vector<std::string>& drives);
// Waits until the time has come or Ctrl-C was pressed; false for Ctrl-C.
bool waitUntil(std::chrono::steady_clock::time_point when);
// Writes the report to its target (nothing for an empty one); a write that hangs ends on Ctrl-C.
// False, with the line on stderr, when it did not arrive whole.
bool writeReport(const std::string& target, const std::function<std::string()>& text);
// The seconds of a duration, for the texts.
int wholeSeconds(std::chrono::milliseconds duration);

}  // namespace rkCliTestSteps
