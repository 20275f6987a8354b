#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/rkTestFolder.h"

// A small ext4 drive of a known, slow speed: an image file in a temporary folder on a loop device
// with direct I/O (so that the host's cache of the image does not stand between the loop device
// and the disk), mounted on a fresh folder, its reads and writes throttled to so many bytes a
// second by the cgroup-v1 blkio controller of the root group. The root group is what the
// kernel's writeback threads belong to, so the tool's own writes and the writeback of what it left
// in the page cache share the one budget, as on a slow disk.
//
// The object ends with the throttle lifted (so that the unmount's flush runs at full speed), the
// drive unmounted (lazily when something still holds a file in it), the loop device detached and
// the image removed. Needs root, loop devices, mkfs.ext4, losetup and the blkio controller;
// available() tells, and unavailableReason() says why not, for GTEST_SKIP.
class rkTestThrottledDrive {
public:
    rkTestThrottledDrive(std::uint32_t sizeMB, std::uint64_t bytesPerSecond);
    // Reads and writes each at their own rate; 0 leaves that direction unthrottled.
    rkTestThrottledDrive(std::uint32_t sizeMB, std::uint64_t writeBytesPerSecond, std::uint64_t readBytesPerSecond);
    ~rkTestThrottledDrive();
    rkTestThrottledDrive(const rkTestThrottledDrive&) = delete;
    rkTestThrottledDrive& operator=(const rkTestThrottledDrive&) = delete;

    bool available() const { return throttled_; }
    const std::string& unavailableReason() const { return reason_; }

    // The drive as a drive root: with a trailing separator. A fresh ext4, so it holds lost+found.
    std::string root() const { return mount_.root(); }
    const std::filesystem::path& path() const { return mount_.path(); }
    // What the drive writes at most, in MB (2^20 bytes) a second.
    double rateMBps() const { return static_cast<double>(bytesPerSecond_) / 1048576.0; }
    // The bytes the loop device has finished writing since it was attached, past the throttle:
    // what has reached the drive, by the kernel's own count.
    std::uint64_t writtenBytes() const;

private:
    bool throttle(const char* control, std::uint64_t bytesPerSecond);

    rkTestFolder image_;
    rkTestFolder mount_;
    std::uint64_t bytesPerSecond_;
    std::string device_;
    std::string majorMinor_;
    bool mounted_ = false;
    bool throttled_ = false;
    std::string reason_;
};
