#pragma once

#include <thread>

// Before a thread that did not stop in time is abandoned, the platform may be able to cut its
// blocking call short; where it cannot, the thread finishes the call on its own.
namespace rkPlatformThreadCancel {
void cancelBlockingCall(std::thread& thread);
}
