#pragma once

// The requests to stop that reach a program from outside: Ctrl-C (SIGINT), SIGTERM and SIGHUP (a
// closed SSH session) on POSIX. They are counted instead of ending the process, so that a test
// stops like "Stop Test" and still gives its verdict and report, and a benchmark takes down what it
// set up on the machine.
namespace rkPlatformInterrupt {

// Output to a closed pipe fails as a write instead of ending the process.
void ignoreBrokenPipes();
void installStopRequests();
bool stopRequested();
// How many stop requests have come so far: a wait that began after the first one (the final write
// of a report) ends on the next.
int stopRequestCount();

}  // namespace rkPlatformInterrupt
