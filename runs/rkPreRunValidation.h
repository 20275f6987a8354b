#pragma once

#include "drives/rkValidationLines.h"
#include "runs/rkPreRunFailure.h"

class rkPreRunReceiver;
class rkRunRecord;
class rkValidationWorker;

// Reads the validation worker's reports into its lines and tells a drive that no longer answers
// from a long step, for every front end: the command line drives it from its own loop, the
// validation dialog from its reports and its timer.
class rkPreRunValidationWatch {
public:
    // Both outlive the watch.
    rkPreRunValidationWatch(rkValidationWorker& worker, rkPreRunReceiver& receiver);

    // One report of the worker, on the receiver's thread: the lines it changes go to the receiver,
    // a drive's space check and the first failure too. False for a report that changes nothing,
    // and for every report once the worker was given up on.
    bool onReport(int code);
    // Asked now and then while the worker runs (never while the worker waits on its receiver): the
    // worker beats on every chunk it writes and every entry it removes, so one silent for the stall
    // time is held by a drive that hangs. True once, when that is found: the worker is asked to
    // end and left to it, the lines show the stall in the stage it was in, and the receiver is told.
    bool checkStall();

    bool succeeded() const { return succeeded_; }
    bool failed() const { return failed_; }
    bool stalled() const { return stalled_; }
    const rkValidationLines& lines() const { return lines_; }
    // The drive, the step and the line of the first failure or of the stall.
    const rkPreRunFailure& failure() const { return failure_; }

private:
    rkValidationWorker& worker_;
    rkPreRunReceiver& receiver_;
    rkValidationLines lines_;
    rkPreRunFailure failure_;
    bool succeeded_ = false;
    bool failed_ = false;
    bool stalled_ = false;
};

namespace rkPreRun {

// Runs the worker to its end on the calling thread, the receiver told of each step; each drive's
// space figures go into the record. A stop request ends it (aborted) whatever the worker said last:
// a step it cut short is no failure of the drive, and a validation that got to its end is no start.
rkPreRunOutcome validate(rkValidationWorker& worker, rkRunRecord& record, rkPreRunReceiver& receiver,
                         rkPreRunFailure& failure);

}  // namespace rkPreRun
