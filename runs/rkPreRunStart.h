#pragma once

#include "runs/rkPreRunFailure.h"
#include "runs/rkPreRunOptions.h"

class rkPreRunReceiver;

namespace rkPreRun {

// Waits for the start the options name, if any, on the wall clock as the other hosts' starts are.
// Drives ready only after it fail: a late start would not measure the same seconds as the other
// hosts'. A stop request ends the wait (aborted).
rkPreRunOutcome waitForStart(const rkPreRunOptions& options, rkPreRunReceiver& receiver, rkPreRunFailure& failure);

}  // namespace rkPreRun
