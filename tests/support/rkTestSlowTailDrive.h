#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/rkTestFaultMount.h"
#include "support/rkTestFolder.h"

// A drive whose upper part is slow, as a hard disk's inner tracks are: a loop-mounted ext4 whose
// image lies on korvel_fault_fs, which passes the bytes beyond `slowShare` of the image at
// `slowBytesPerSecond` and the rest at once. Needs root, loop devices, mkfs.ext4 and a build with
// libfuse3; available() tells, and unavailableReason() says why not, for GTEST_SKIP. The object
// ends with the drive unmounted, its image removed and the FUSE mount gone.
class rkTestSlowTailDrive {
public:
    rkTestSlowTailDrive(std::uint32_t sizeMB, double slowShare, std::uint64_t slowBytesPerSecond);
    ~rkTestSlowTailDrive();
    rkTestSlowTailDrive(const rkTestSlowTailDrive&) = delete;
    rkTestSlowTailDrive& operator=(const rkTestSlowTailDrive&) = delete;

    bool available() const { return mounted_; }
    const std::string& unavailableReason() const { return reason_; }

    // The drive as a drive root: with a trailing separator.
    std::string root() const { return mount_.root(); }
    const std::filesystem::path& path() const { return mount_.path(); }

private:
    rkTestFaultMount fault_;
    rkTestFolder mount_;
    bool mounted_ = false;
    std::string reason_;
};
