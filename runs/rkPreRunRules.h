#pragma once

#include <chrono>
#include <optional>

#include "platform/rkPlatformThread.h"

// The rule every step on the drives outside the timed phase keeps (validation, the volumes'
// facts, the fill and its removal, the health read, the wait for the start, the headroom search)
// toward a drive that stops answering and toward a stop request (Ctrl-C, a window closed).
namespace rkPreRunRules {

// A drive step that has made no progress for this long is a drive that no longer answers: the
// time a stream is given to stop.
inline constexpr std::chrono::milliseconds kStallTimeout = rkPlatformThread::kStopTimeout;
// How long the steps still waiting on drives are given, all together, once the user has asked to
// stop at once.
inline constexpr std::chrono::milliseconds kInterruptWait{500};

// kStallTimeout in whole seconds, as the lines name it.
int stallSeconds();
// What is left of kInterruptWait, counted from the first call after the request: the streams, a
// worker, the fill, the drive check, the headroom search and the removal of the placeholders share
// it, so however many of them wait on a drive that does not answer, the program ends within a
// second of Ctrl-C.
std::chrono::milliseconds interruptWaitLeft();
// What is left of the interrupt wait once a stop was asked for, none before: the stop cut of a
// run, so that Ctrl-C during the wait for streams that do not stop shortens that wait.
std::optional<std::chrono::milliseconds> interruptCut();
// How long a step that is not hurried may still wait on a drive: the stall time, or after a stop
// request what is left of the interrupt wait.
std::chrono::milliseconds waitLeft();
// Whether the user has asked to stop.
bool stopRequested();
// Waits until the time has come or a stop was asked for; false for a stop.
bool waitUntil(std::chrono::steady_clock::time_point when);
// The same on the wall clock, as other hosts' starts are: a clock set while waiting moves the end.
bool waitUntil(std::chrono::system_clock::time_point when);

}  // namespace rkPreRunRules
