#pragma once

#include <span>
#include <string>
#include <vector>

#include "runs/rkRecordingRun.h"

class rkRunRecord;
class rkRunVerdict;

// The lines both timed commands end with, made from the record that the JSON and the page come
// from, so that all three tell the same verdicts, figures and reasons: after a timed phase "Test
// Complete" (unless it was stopped), the status, the progress, the result and the verdict lines of
// every drive (the throughput test's per measured direction, see rkCliRows::verdicts; a recording
// check's `recorded` drives with their playback), the plan's facts (rkCliPlanFactLines) and, for a
// timed phase stopped before its end, rkCliStoppedLine; after a validation that failed, the line
// naming the drive, the step and its figures; after one that was aborted, the status. The last
// line is always the run's overall verdict (rkCliVerdictLine). Names and reasons are escaped for
// the terminal.
std::vector<std::string> rkCliClosingLines(const rkRunRecord& record,
                                           std::span<const rkRecordingRun::Drive> recorded = {});

// What the plan's drives were tested at and asked for beside their rates: a line for each drive
// filled for the test ("Tested with the drive 60 % full: ROOT"), then one for each drive that asks
// for a number of days kept, with its retention verdict and figures.
std::vector<std::string> rkCliPlanFactLines(const rkRunRecord& record);

// For a timed phase stopped before its end, the line that says its verdicts prove nothing ("Stopped
// after 3 of 10 seconds: not proven"); empty for any other test.
std::string rkCliStoppedLine(const rkRunRecord& record);

// "Verdict: Problem: Retention on /mnt/video1/: Retention short: holds 0.3 of 7 days".
std::string rkCliVerdictLine(const rkRunVerdict& verdict);

// The exit code of a timed command's run, from its verdict alone: 0 OK, 1 a problem found, 3 a
// failed validation or a drive changed during the test, 5 a timed phase stopped before its end,
// 130 a run stopped before its timed phase.
int rkCliExitCodeOf(const rkRunVerdict& verdict);
