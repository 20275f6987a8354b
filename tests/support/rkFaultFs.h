#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "support/rkFaultFsControl.h"

struct fuse_operations;

// The file system of korvel_fault_fs: a pass-through of one backing folder whose every call first
// passes a gate. In normal mode the gate is open, in error mode it fails the call with EIO, in
// hang mode it holds the call until the mode changes. Calls are served by libfuse's worker
// threads, so one held call never holds up the control or the calls that follow a change of mode.
class rkFaultFs {
public:
    // Takes the backing folder as an open handle; every path is resolved below it, so that the
    // tree reached through the mount is exactly the backing folder's.
    explicit rkFaultFs(int backingFolder);
    ~rkFaultFs();
    rkFaultFs(const rkFaultFs&) = delete;
    rkFaultFs& operator=(const rkFaultFs&) = delete;

    // The handlers, to be given to fuse_new with this object as its user data.
    static const fuse_operations& operations();

    rkFaultFsMode mode() const;
    // Applies a mode; leaving hang lets every held call go on at once, and each then meets the new
    // mode. Ignored once the faults are stopped.
    void setMode(rkFaultFsMode mode);
    // Back to normal for good, and every held call released: the process is about to unmount, and
    // libfuse's workers cannot end while one of them is held.
    void stopFaults();
    // The calls that wait at the gate now, each by its operation ("write", "opendir"...).
    std::vector<std::string> heldCalls() const;

    // Passed first by every handler, which names itself (__func__): 0 to go on, or -EIO.
    int gate(const char* handler);
    // A drive whose upper part is slow, as a hard disk's inner tracks: the bytes of reads and
    // writes that lie at or beyond `fromByte` of a file pass at no more than `bytesPerSecond`,
    // all files and calls together; those in front of it pass at once.
    void slowBeyond(std::uint64_t fromByte, std::uint64_t bytesPerSecond);
    // Passed by reads and writes before they reach the backing file: waits until the slow part
    // of the call's bytes may pass.
    void pace(std::uint64_t offset, std::size_t size);
    int backing() const { return backing_; }

private:
    const int backing_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    rkFaultFsMode mode_ = rkFaultFsMode::normal;
    bool stopped_ = false;
    std::multiset<std::string> held_;
    std::uint64_t slowFrom_ = 0;
    std::uint64_t slowRate_ = 0;
    // When the slow part is next free: calls queue behind each other's bytes.
    std::chrono::steady_clock::time_point slowFreeAt_{};
};
