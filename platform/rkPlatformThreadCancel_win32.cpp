#include "platform/rkPlatformThreadCancel.h"

#include <pthread.h>
#include <windows.h>

// Ends the thread's synchronous read, write or open where the driver allows it; the thread then
// sees the call fail and ends its body. TerminateThread is never used: it can end a thread that
// holds the heap's or the runtime's lock.
void rkPlatformThreadCancel::cancelBlockingCall(std::thread& thread)
{
    if (const HANDLE handle = static_cast<HANDLE>(pthread_gethandle(thread.native_handle())))
        ::CancelSynchronousIo(handle);
}
