#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/rkFaultFsControl.h"
#include "support/rkTestFolder.h"

// A drive that fails or stops answering on demand: korvel_fault_fs serving a fresh, empty backing
// folder on a fresh mount folder, for the whole life of the object.
//
//   normal  every call is passed to the backing folder;
//   error   every call on the tree (stat, open, read, write, statfs, readdir, close...) fails
//           with EIO;
//   hang    every call waits in the file system until the mode changes, then meets the new
//           mode. The caller sleeps in the kernel: a signal the caller handles (SIGINT with a
//           handler) does not end the call, a fatal one (SIGKILL) does, as with a network drive
//           that stopped answering. A held call whose caller was killed still reaches the
//           backing folder once the mode is normal again (a file it was creating appears).
//
// Nothing of the mount is cached by the kernel, so a change of mode meets the very next call.
// The mode is changed through files outside the mount and the object never touches the mount
// itself, so a test can change it, ask how many calls are held and end the mount while calls
// hang. The object ends with the file system back in normal mode (releasing every held call),
// the mount taken away and its process gone, also when the test fails in between; should the
// test process die outright, the file system unmounts itself (it is told when the thread that
// made the object ends, so make it on the test's own thread). A thread that may be held in the
// mount must be joined after the object is gone (declare it before the object).
//
// Needs root, /dev/fuse and a build with libfuse3; available() tells, and unavailableReason()
// says why not, for GTEST_SKIP. Only the user who mounts (root) may enter the mount.
class rkTestFaultMount {
public:
    using Mode = rkFaultFsMode;

    // The subtype names the mount's file-system type in the mount table ("fuse.SUBTYPE"): "sshfs"
    // makes it a network drive that the drive list offers.
    explicit rkTestFaultMount(const std::string& subtype = "korvel_fault_fs");
    // Bytes read or written at or beyond fromByte of a file pass at bytesPerSecond (see rkFaultFs).
    struct SlowPart {
        std::uint64_t fromByte = 0;
        std::uint64_t bytesPerSecond = 0;
    };
    rkTestFaultMount(const std::string& subtype, SlowPart slow);
    ~rkTestFaultMount();
    rkTestFaultMount(const rkTestFaultMount&) = delete;
    rkTestFaultMount& operator=(const rkTestFaultMount&) = delete;

    bool available() const { return mounted_; }
    const std::string& unavailableReason() const { return reason_; }

    // The mount as a drive root: with a trailing separator.
    std::string root() const { return mount_.root(); }
    // The mount folder, where the faults are.
    const std::filesystem::path& path() const { return mount_.path(); }
    // The same tree reached directly, past every fault: to set up files or look at what a test
    // wrote while the mount fails or hangs.
    const std::filesystem::path& backing() const { return backing_.path(); }

    // Switches the mode; true once the file system applies it, false when it did not confirm
    // within 10 s.
    bool setMode(Mode mode);
    // The calls the file system holds in hang mode now, as it last told (a few milliseconds old).
    int heldCalls() const;
    // The same calls, each by its operation ("write", "opendir", "flush"...).
    std::vector<std::string> heldOperations() const;
    // Waits until the file system holds at least this many calls: a thread is then surely stuck in
    // the mount, not merely on its way there. False after the time-out.
    bool waitForHeldCalls(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    void stop();
    std::string controlPath() const;

    rkTestFolder control_;
    rkTestFolder backing_;
    rkTestFolder mount_;
    std::string mountPoint_;
    pid_t process_ = -1;
    bool mounted_ = false;
    std::string reason_;
};
