#pragma once

// A request to stop (rkPlatformInterrupt) ends a benchmark by an exception, so that whatever it set
// up on the machine (a throttle, a mount, a loop device) is taken down on the way out like on any
// other failure.
namespace rkBenchInterrupt {

// Throws std::runtime_error once an interrupt has come.
void check();
// Sleeps, waking often enough to notice an interrupt, and then throws.
void pause(double seconds);

}  // namespace rkBenchInterrupt
