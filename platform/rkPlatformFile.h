#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class rkPlatformFolder;

// An unbuffered file. Files the tool writes are created by replacing their folder entry, never by
// writing through whatever stands there, and opened "not shared": an exclusive lock on the open
// file description. Files it reads are never opened through a link and take a shared lock, which
// keeps the tool's own writers out and works where a file system emulates locks (NFS). Failures of
// write, read, sync and close throw std::system_error, and so does a short write.
class rkPlatformFile {
public:
    enum class Mode {
        createForWrite,  // a new, empty file in place of the entry
        openForRead,     // an existing regular file only
    };

    rkPlatformFile() = default;
    ~rkPlatformFile();
    rkPlatformFile(const rkPlatformFile&) = delete;
    rkPlatformFile& operator=(const rkPlatformFile&) = delete;

    // The entry `name` of folder. False when the file cannot be opened or locked; the object then
    // stays closed.
    bool open(const rkPlatformFolder& folder, const std::string& name, Mode mode);
    // The same by path: the folder part is taken as it is, the last entry is never followed.
    bool open(const std::string& path, Mode mode);
    void write(const void* data, std::size_t size);
    // Bytes that lie apart in memory, written one after another as one run of the file.
    struct Piece {
        const void* data;
        std::size_t size;
    };
    void write(const Piece* pieces, std::size_t count);
    // Returns the bytes read, fewer than asked only at the end of the file.
    std::size_t read(void* data, std::size_t size);
    // Starts writing a range to the drive and returns without waiting for it.
    void startWriteBack(std::uint64_t offset, std::uint64_t length);
    // Waits until a range is on the drive, then lets the cache drop it.
    void finishWriteBack(std::uint64_t offset, std::uint64_t length);
    // The smallest range whose arrival on the drive can be waited for by itself; 0 where only the
    // whole file can be (a wait then stores everything written so far).
    static std::uint64_t writeBackPieceBytes();
    // Everything written so far is on the drive once this returns.
    void sync();
    // Drops the file's clean cached pages, so that the next read comes from the drive.
    void dropCache();
    // Reserves `bytes` on the drive for the file and makes it that long without writing its data.
    // False where the file system cannot reserve space that way; a drive that refuses (full,
    // failing) throws like a write.
    bool preallocate(std::uint64_t bytes);
    void close();
    bool isOpen() const { return handle_ != kNoHandle; }

    // How many times dropCache has been asked for in this process; lets tests see that a reader
    // drops the cache before every pass.
    static std::uint64_t cacheDrops();

    // Stands in for the lock call (flock semantics: handle, operation; 0 or -1 with errno) so that
    // tests can play a file system that does not lock; nullptr restores the real one. Only where
    // files are locked after opening (POSIX); Windows opens "not shared" by the share mode.
    using LockCall = int (*)(int handle, int operation);
    static void setLockCall(LockCall call);

private:
    // The operating system's handle, whatever its type there: a descriptor or a HANDLE.
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t handle_ = kNoHandle;
};
