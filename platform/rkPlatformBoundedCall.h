#pragma once

#include <chrono>
#include <cstdint>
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
// The same for a call that tells its progress: it is given up (timedOut) only once what
// `progress` returns has not changed for stallTimeout, however long the call takes as a whole.
Result run(std::function<void()> call, std::chrono::milliseconds stallTimeout,
           const std::function<std::uint64_t()>& progress);
// The same for a call whose steps beat the heartbeat of the thread they run on (rkPlatformProgress:
// an entry removed, a chunk written): given up (timedOut) once no beat came for stallTimeout. A stop
// request, even one made before the call, leaves it what `interruptWait` then returns to end on its
// own (returned), before it is given up (interrupted).
Result runBeating(std::function<void()> call, std::chrono::milliseconds stallTimeout,
                  const std::function<std::chrono::milliseconds()>& interruptWait);

}  // namespace rkPlatformBoundedCall
