#pragma once

#include <chrono>
#include <functional>

// Runs a call that may block on a drive (a stat of a hung network share, a write into a FIFO whose
// reader has stopped) on a thread of its own, so that the caller waits only until the call
// returns, a deadline passes or the user asks to stop. A call that does not return in time is
// abandoned like a stalled stream: it must own (share) everything it touches.
namespace rkPlatformBoundedCall {

enum class Result { returned, timedOut, interrupted };

// timeout zero waits without a deadline; a stop request (Ctrl-C) that comes while it waits ends the
// wait in either case.
Result run(std::function<void()> call, std::chrono::milliseconds timeout);

}  // namespace rkPlatformBoundedCall
