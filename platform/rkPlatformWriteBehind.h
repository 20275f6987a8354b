#pragma once

#include <cstdint>
#include <functional>

class rkPlatformFile;

// Keeps what a file has written but the drive does not yet hold within two chunks. Where the
// platform can write part of a file by itself, written data goes to the drive in pieces as they
// fill, and writing waits while more than a chunk of it (on a slow drive, more than the drive
// takes in about a second) is on its way; elsewhere each full chunk is sent at once, and the
// chunk before it must be on the drive before writing goes on. What is on the drive is dropped
// from the cache. A drive may take data into a volatile cache of its own (a disk's write cache, a
// virtual disk's host) and acknowledge it long before it is stored, so the drive is also told to
// store what it holds every kFlushBytes and when the file is finished. So a rate counts the
// drive, not memory, a stop waits for about a second of the drive's work at most, and a test does
// not fill the server's memory with its data.
class rkPlatformWriteBehind {
public:
    static constexpr std::uint64_t kChunkBytes = 4ull << 20;
    static constexpr std::uint64_t kFlushBytes = 64ull << 20;

    explicit rkPlatformWriteBehind(std::uint64_t chunkBytes = kChunkBytes) : chunkBytes_(chunkBytes) {}

    // Told, on the writing thread, each time more of the file is known to be on the drive; a
    // chunk arrives in pieces where the platform can wait for part of a file.
    using Stored = std::function<void()>;

    // A new file: nothing written yet.
    void begin();
    // After `bytes` more were written to the file.
    void wrote(rkPlatformFile& file, std::uint64_t bytes, const Stored& stored = {});
    // Before the file is closed: all of it stored on the drive. Bounded by two chunks and one
    // flush of what the drive holds in its cache.
    void finish(rkPlatformFile& file, const Stored& stored = {});

    std::uint64_t written() const { return written_; }
    // Written but not yet known to be on the drive.
    std::uint64_t pending() const { return written_ - onDrive_; }
    // Known to be on the drive: what a rate may count.
    std::uint64_t onDrive() const { return onDrive_; }

    // Tests see the moment before each wait for data to reach the drive, with the bytes waited
    // for (a chunk or a piece of one), and may hold it there; nullptr removes the hook.
    using WaitHook = void (*)(std::uint64_t bytes);
    static void setWaitHook(WaitHook hook);

    // What may be on its way to the drive after `length` bytes took `seconds` to get there.
    struct Window {
        std::uint64_t now;
        std::uint64_t least;
        std::uint64_t most;
    };
    static std::uint64_t fittedWindow(const Window& window, std::uint64_t length, double seconds);

private:
    static constexpr double kWindowSeconds = 1.0;

    void send(rkPlatformFile& file, std::uint64_t unit);
    void waitUntilOnDrive(rkPlatformFile& file, std::uint64_t end, const Stored& stored);

    std::uint64_t chunkBytes_;
    std::uint64_t windowBytes_ = chunkBytes_;  // on its way to the drive at most, in pieces
    std::uint64_t written_ = 0;
    std::uint64_t sent_ = 0;     // sent to the drive, perhaps not there yet
    std::uint64_t onDrive_ = 0;  // known to be there
    std::uint64_t stored_ = 0;   // the drive was told to store it
};
