#include <process.h>
#include <windows.h>

#include "platform/rkPlatformNativeThread.h"

struct rkPlatformNativeThread::Native {
    HANDLE handle;
};

namespace {

unsigned __stdcall run(void* argument)
{
    const std::unique_ptr<rkPlatformNativeThread::Entry> entry(static_cast<rkPlatformNativeThread::Entry*>(argument));
    (*entry)();
    return 0;
}

}  // namespace

rkPlatformNativeThread::rkPlatformNativeThread() = default;

rkPlatformNativeThread::~rkPlatformNativeThread()
{
    detach();
}

bool rkPlatformNativeThread::start(Entry entry, std::size_t stackBytes)
{
    if (joinable()) return false;
    auto owned = std::make_unique<Entry>(std::move(entry));
    // The size reserves the stack's address space; pages are committed as the thread uses them.
    const std::uintptr_t handle = ::_beginthreadex(nullptr, static_cast<unsigned>(stackBytes), &run, owned.get(),
                                                   stackBytes ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0, nullptr);
    if (handle == 0) return false;
    owned.release();  // the thread's own now
    native_ = std::make_unique<Native>(Native{reinterpret_cast<HANDLE>(handle)});
    return true;
}

bool rkPlatformNativeThread::joinable() const
{
    return native_ != nullptr;
}

void rkPlatformNativeThread::join()
{
    if (!native_) return;
    ::WaitForSingleObject(native_->handle, INFINITE);
    ::CloseHandle(native_->handle);
    native_.reset();
}

void rkPlatformNativeThread::detach()
{
    if (!native_) return;
    ::CloseHandle(native_->handle);
    native_.reset();
}

// Ends the thread's synchronous read, write or open where the driver allows it; the thread then
// sees the call fail and ends its body. TerminateThread is never used: it can end a thread that
// holds the heap's or the runtime's lock.
void rkPlatformNativeThread::cancelBlockingCall()
{
    if (native_) ::CancelSynchronousIo(native_->handle);
}
