#pragma once

#include <cstdint>

class rkPlatformFile;

// Keeps what a file has written but the drive does not yet hold to about two chunks: each full
// chunk is sent to the drive at once, and the chunk before it must be on the drive (and is then
// dropped from the cache) before writing goes on. A drive may take data into a volatile cache of
// its own (a disk's write cache, a virtual disk's host) and acknowledge it long before it is
// stored, so the drive is also told to store what it holds every kFlushBytes and when the file is
// finished. So a rate counts the drive, not memory, and a test does not fill the server's memory
// with its data.
class rkPlatformWriteBehind {
public:
    static constexpr std::uint64_t kChunkBytes = 4ull << 20;
    static constexpr std::uint64_t kFlushBytes = 64ull << 20;

    explicit rkPlatformWriteBehind(std::uint64_t chunkBytes = kChunkBytes) : chunkBytes_(chunkBytes) {}

    // A new file: nothing written yet.
    void begin();
    // After `bytes` more were written to the file.
    void wrote(rkPlatformFile& file, std::uint64_t bytes);
    // Before the file is closed: all of it stored on the drive. Bounded by two chunks and one
    // flush of what the drive holds in its cache.
    void finish(rkPlatformFile& file);

    std::uint64_t written() const { return written_; }
    // Written but not yet known to be on the drive.
    std::uint64_t pending() const { return written_ - onDrive_; }
    // Known to be on the drive: what a rate may count.
    std::uint64_t onDrive() const { return onDrive_; }

    // Tests see the moment before each wait for data to reach the drive, with the bytes waited
    // for, and may hold it there; nullptr removes the hook.
    using WaitHook = void (*)(std::uint64_t bytes);
    static void setWaitHook(WaitHook hook);

private:
    std::uint64_t chunkBytes_;
    std::uint64_t written_ = 0;
    std::uint64_t sent_ = 0;     // sent to the drive, perhaps not there yet
    std::uint64_t onDrive_ = 0;  // known to be there
    std::uint64_t stored_ = 0;   // the drive was told to store it
};
