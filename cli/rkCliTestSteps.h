#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/rkCliCommands.h"
#include "cli/rkCliDriveArgument.h"
#include "drives/rkDriveHealth.h"
#include "drives/rkTestSettings.h"
#include "platform/rkPlatformThread.h"
#include "runs/rkRunRecord.h"

class rkCliConsole;
class rkTestPlan;
class rkValidationWorker;

// The steps every timed test of the command line takes around its own timed phase: the plan from
// the arguments, validation, the volumes' facts, the wait for the end and the reports.
namespace rkCliTestSteps {

enum class Validation { succeeded, failed, aborted };

// What a failed validation tells the reports and the command line's last line: the drive, the
// step and its figures, and the whole line.
struct Failure {
    std::string drive;
    std::string reason;
    std::string result;
    // The drive stopped answering: it is not asked again.
    bool hangs = false;

    static Failure reported(const std::string& drive, const std::string& reason);
};

// A drive step that has made no progress for this long is a drive that no longer answers: the
// time a stream is given to stop.
inline constexpr auto kStallTimeout = rkPlatformThread::kStopTimeout;
// How long the steps still waiting on drives are given, all together, once the user has asked to
// stop at once.
inline constexpr auto kInterruptWait = std::chrono::milliseconds(500);
// What is left of kInterruptWait, counted from the first call after the request: the streams, a
// worker, the fill, the drive check, the headroom search and the removal of the placeholders share
// it, so however many of them wait on a drive that does not answer, the tool ends within a second
// of Ctrl-C.
std::chrono::milliseconds interruptWaitLeft();
// What is left of the interrupt wait once Ctrl-C was pressed, none before: the stop cut of a run,
// so that Ctrl-C during the wait for streams that do not stop shortens that wait.
std::optional<std::chrono::milliseconds> interruptCut();

// How a call on a drive run by watchedCall ended.
enum class Watched { returned, stalled, interrupted };
// Runs a call on a drive on a thread of its own under the rules validation runs under: given up on
// once it has made no progress (rkPlatformProgress beats on its thread: an entry removed, a chunk
// written) for the stall time, or once Ctrl-C has left it no more of the interrupt wait. A call
// given up on must own (share) everything it touches; it ends whenever the drive answers.
Watched watchedCall(std::function<void()> call);

// Builds the plan the way the main window does.
bool buildPlan(rkTestPlan& plan, const std::vector<rkCliDriveArgument>& drives);
// Runs the worker to its end, printing its lines; the space figures go into the record.
Validation validate(rkValidationWorker& worker, rkRunRecord& record, rkCliConsole& console, Failure& failure);
// The volumes' facts for the reports, taken after the validation: a validation that failed on its
// own still shows the volumes; one that found a drive hanging does not ask it again. Asked where a
// drive that hangs or Ctrl-C ends the wait; the failure names the drive that did not answer.
Validation gatherVolumeFacts(Validation validation, const rkTestSettings& settings,
                             std::map<std::string, rkRunRecord::VolumeFacts>& facts, Failure& failure);
// Fills every drive that takes part to the options' percentage with placeholders, leaving the
// test's data and the reserve its space check in the record asked for, and notes how full each
// drive is. A file system that cannot reserve space without writing it fails (unless the options
// allow writing).
Validation fillDrives(const rkCliThroughputOptions& options, const rkTestSettings& settings, const rkRunRecord& record,
                      rkCliConsole& console, std::map<std::string, double>& percentFull, Failure& failure);
// Removes the placeholders of every drive of the plan, giving up on drives that do not answer
// within the stall time (after Ctrl-C, what is left of the interrupt wait). A drive already found
// not answering (in `silent`: in validation, or when its streams were stopped) is not asked again:
// its placeholders go with the next validation.
void removeFills(const rkCliThroughputOptions& options, const rkTestSettings& settings,
                 const std::vector<std::string>& silent);
// Asks every drive that takes part for its disks' health and prints a line for each: what a
// failing disk says is known before any timing. Drives whose disks report a problem have it in
// `problems` ("disk health: /dev/sda: 2 pending sectors").
void readHealth(const rkTestSettings& settings, const rkSmartctlCall& smartctl, rkCliConsole& console,
                rkRunRecord::HealthByDrive& health, std::map<std::string, std::string>& problems);
// Notes the days each drive of the arguments should hold; after the plan.
void noteRetention(rkRunRecord& record, const std::vector<rkCliDriveArgument>& drives);
// How the drives of a timed test were found before its timed phase.
struct Prepared {
    Validation validation = Validation::failed;
    Failure failure;
    // Drives whose disks report a problem, with its reason; read only when all else went well.
    std::map<std::string, std::string> unhealthy;

    // The drive found not answering, not to be asked again; none when none was.
    std::vector<std::string> silentDrives() const
    {
        return failure.hangs ? std::vector<std::string>{failure.drive} : std::vector<std::string>();
    }
};
// Waits for the start the options name (--start-at), if any. Drives ready only after it fail: a
// late start would not measure the same seconds as the other hosts'.
Validation waitForStart(const rkCliThroughputOptions& options, rkCliConsole& console, Failure& failure);
// Everything a timed test does before its timed phase: validates the drives into `locks`, fills
// them as asked, notes the plan, the volumes, the days to hold and the fill in the record, reads
// the drives' health when all went well, and waits for the start.
Prepared prepareDrives(const rkCliThroughputOptions& options, const rkTestSettings& settings,
                       const std::shared_ptr<rkDriveLocks>& locks, rkRunRecord& record, rkCliConsole& console);
// Closes the record of a test that ended before its timed phase and prints its closing lines; the
// exit code.
int endWithoutRun(Validation validation, const Failure& failure, rkRunRecord& record, rkCliConsole& console);
// Waits until the time has come or Ctrl-C was pressed; false for Ctrl-C.
bool waitUntil(std::chrono::steady_clock::time_point when);
// Writes the report to its target (nothing for an empty one; "-" is streams.out). A write that
// makes no progress for stallTimeout (a drive that stopped answering, a FIFO whose reader
// stopped) is given up, as is one Ctrl-C ends; what it made is removed. False, with the line on
// streams.err, when the report did not arrive whole.
bool writeReport(const std::string& target, const std::function<std::string()>& text, const rkCliStreams& streams,
                 std::chrono::milliseconds stallTimeout = rkCliDataStallTimeout);

}  // namespace rkCliTestSteps
