#include <pthread.h>

#include <algorithm>
#include <climits>

#include "platform/rkPlatformNativeThread.h"

struct rkPlatformNativeThread::Native {
    pthread_t id;
};

namespace {

void* run(void* argument)
{
    const std::unique_ptr<rkPlatformNativeThread::Entry> entry(static_cast<rkPlatformNativeThread::Entry*>(argument));
    (*entry)();
    return nullptr;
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
    auto native = std::make_unique<Native>();
    auto owned = std::make_unique<Entry>(std::move(entry));
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) return false;
    const auto least = static_cast<std::size_t>(PTHREAD_STACK_MIN);
    bool started = stackBytes == 0 || ::pthread_attr_setstacksize(&attributes, std::max(stackBytes, least)) == 0;
    started = started && ::pthread_create(&native->id, &attributes, &run, owned.get()) == 0;
    ::pthread_attr_destroy(&attributes);
    if (!started) return false;
    static_cast<void>(owned.release());  // the thread's own now
    native_ = std::move(native);
    return true;
}

bool rkPlatformNativeThread::joinable() const
{
    return native_ != nullptr;
}

void rkPlatformNativeThread::join()
{
    if (!native_) return;
    ::pthread_join(native_->id, nullptr);
    native_.reset();
}

void rkPlatformNativeThread::detach()
{
    if (!native_) return;
    ::pthread_detach(native_->id);
    native_.reset();
}

// POSIX has no safe way to end another thread's system call: a signal could land in any call of
// the thread, and pthread_cancel would unwind it through code that holds locks.
void rkPlatformNativeThread::cancelBlockingCall()
{}
