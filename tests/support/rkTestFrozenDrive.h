#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/rkTestFolder.h"

// A small ext4 drive of its own (an image file in a temporary folder, loop-mounted) that a test
// can freeze and thaw with fsfreeze, for a real local drive that stops taking writes: while it is
// frozen every call that changes it (write, create, unlink, rename, fsync...) waits in the kernel,
// while reads of what is cached and stat still answer.
//
// A thread that writes to the frozen drive sleeps uninterruptibly (state D) until the thaw: no
// signal ends it, not even SIGKILL, and a process with such a thread cannot end either. So never
// leave a thread waiting on the drive past the test's own thaw: declare the thread (or whatever
// joins it) before the drive, so that the drive's destructor thaws before the join, and keep
// child processes that write to it under the test's control until then.
//
// The object ends with the drive thawed, unmounted (lazily when something still holds a file in
// it) and its image removed. Needs root, loop devices, mkfs.ext4 and fsfreeze; available() tells,
// and unavailableReason() says why not, for GTEST_SKIP.
class rkTestFrozenDrive {
public:
    // `features` goes to mkfs.ext4 as its -O list where given ("^extent": files without extents).
    explicit rkTestFrozenDrive(std::uint32_t sizeMB = 256, const std::string& features = {});
    ~rkTestFrozenDrive();
    rkTestFrozenDrive(const rkTestFrozenDrive&) = delete;
    rkTestFrozenDrive& operator=(const rkTestFrozenDrive&) = delete;

    bool available() const { return mounted_; }
    const std::string& unavailableReason() const { return reason_; }

    // The drive as a drive root: with a trailing separator. A fresh ext4, so it holds lost+found.
    std::string root() const { return mount_.root(); }
    const std::filesystem::path& path() const { return mount_.path(); }

    // fsfreeze -f: flushes the drive, then holds every change to it. False when it could not.
    bool freeze();
    // fsfreeze -u: every held change goes on.
    bool thaw();
    bool frozen() const { return frozen_; }

private:
    rkTestFolder image_;
    rkTestFolder mount_;
    bool mounted_ = false;
    bool frozen_ = false;
    std::string reason_;
};
