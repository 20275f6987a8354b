#include "platform/rkPlatformThreadCancel.h"

// POSIX has no safe way to end another thread's system call: a signal could land in any call of
// the thread, and pthread_cancel would unwind it through code that holds locks.
void rkPlatformThreadCancel::cancelBlockingCall(std::thread&) {}
