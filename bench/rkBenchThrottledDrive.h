#pragma once

#include <cstdint>
#include <string>

// A drive of a known speed made for one benchmark run: an ext4 image in a sparse file, on a loop
// device with direct I/O (so that the host's cache of the image file does not stand between the
// loop device and the disk), mounted on a fresh folder, and throttled with the cgroup-v1 blkio
// controller of the root group. The root group is what the kernel's writeback threads belong to,
// so the tool's own reads and writes and the writeback of its cached data share one budget.
// Needs root. Everything it set up is taken down by the destructor, in reverse order, also when
// the setup itself failed halfway.
class rkBenchThrottledDrive {
public:
    struct Settings {
        std::uint64_t imageMB = 8192;
        std::uint64_t writeBytesPerSecond = 50'000'000;
        std::uint64_t readBytesPerSecond = 52'000'000;
    };

    explicit rkBenchThrottledDrive(const Settings& settings);
    ~rkBenchThrottledDrive();
    rkBenchThrottledDrive(const rkBenchThrottledDrive&) = delete;
    rkBenchThrottledDrive& operator=(const rkBenchThrottledDrive&) = delete;

    // The mounted file system's root, ending in '/'.
    const std::string& mountPoint() const { return mountPoint_; }
    const std::string& device() const { return device_; }

    // Sectors (512 bytes) the loop device has read and written since it was attached.
    struct Sectors {
        std::uint64_t read = 0;
        std::uint64_t written = 0;
    };
    Sectors sectors() const;

private:
    void throttle(const char* file, std::uint64_t bytesPerSecond);
    void unthrottle(const char* file) noexcept;
    void tearDown() noexcept;

    std::string folder_;
    std::string image_;
    std::string mountPoint_;
    std::string device_;
    std::string majorMinor_;
    bool mounted_ = false;
    bool readThrottled_ = false;
    bool writeThrottled_ = false;
};
