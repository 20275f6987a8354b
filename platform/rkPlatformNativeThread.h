#pragma once

#include <cstddef>
#include <functional>
#include <memory>

// One operating-system thread, started with a stack of a chosen size: std::thread always takes the
// system's default (8 MB of address space on Linux), which a plan of hundreds of drives, each with
// a writer and a reader, cannot afford under an address-space limit.
class rkPlatformNativeThread {
public:
    using Entry = std::function<void()>;

    rkPlatformNativeThread();
    // A thread neither joined nor detached is detached.
    ~rkPlatformNativeThread();
    rkPlatformNativeThread(const rkPlatformNativeThread&) = delete;
    rkPlatformNativeThread& operator=(const rkPlatformNativeThread&) = delete;

    // stackBytes 0 takes the system's default. False when the system cannot start a thread.
    bool start(Entry entry, std::size_t stackBytes);
    bool joinable() const;
    void join();
    // The thread goes on alone and releases what it holds when it ends.
    void detach();
    // Before a thread that did not stop in time is given up: cuts its blocking call short where the
    // platform can; where it cannot, the thread finishes the call on its own.
    void cancelBlockingCall();

private:
    struct Native;
    std::unique_ptr<Native> native_;
};
