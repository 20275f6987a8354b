/*
 * Measures how fast plain system calls move fixed-size records to and from files. The four loops
 * share one shape: take a start time, open a file when none is open, move one record or chunk,
 * then read the clock and stop once the deadline has passed. The write loops report their byte
 * counts to a WriteBehind, which has to begin after a file is opened and finish before it is
 * closed, because it keeps offsets into that one file. A Descriptor owns the open file, and a
 * failed open, read, write or sync leaves as an exception through fail.
 */
#include "bench/rkBenchBareLoops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <vector>

#include "engine/rkTestDataLayout.h"
#include "common/rkUtilsFormat.h"
#include "platform/rkPlatformWriteBehind.h"

namespace layout = rkTestDataLayout;

namespace rkBenchBareLoops {

namespace {

using Clock = std::chrono::steady_clock;

// The error comes in as a value, so errno is read at the call site, before the formatting here can
// change it.
[[noreturn]] void fail(int error, const char* what, const std::string& path)
{
    throw std::system_error(error, std::generic_category(), rkFormat("%s %s", what, path.c_str()));
}

// Closes on every way out, a failed call included, so that a failure leaves no descriptor behind.
class Descriptor {
public:
    ~Descriptor() { close(); }
    void open(const std::string& path, int flags)
    {
        int fd;
        do {
            fd = ::open(path.c_str(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
        // fd_ changes only after a successful open. An older descriptor would be overwritten, so
        // callers open only while isOpen() is false.
        if (fd < 0) fail(errno, "open", path);
        fd_ = fd;
    }
    void close()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool isOpen() const { return fd_ >= 0; }
    int get() const { return fd_; }

private:
    int fd_ = -1;
};

// Makes one write(2) for the whole block, repeated only when a signal interrupted it before any
// byte moved. A short count is not continued but reported as ENOSPC, since write itself sets no
// error for it.
void writeOnce(int fd, const void* data, std::size_t size, const std::string& path)
{
    ssize_t written;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
    if (written < 0) fail(errno, "write", path);
    if (static_cast<std::size_t>(written) != size) fail(ENOSPC, "short write", path);
}

// One read(2); a regular file gives fewer bytes than asked only at its end.
bool readOnce(int fd, void* data, std::size_t size, const std::string& path)
{
    ssize_t got;
    do {
        got = ::read(fd, data, size);
    } while (got < 0 && errno == EINTR);
    if (got < 0) fail(errno, "read", path);
    return static_cast<std::size_t>(got) == size;
}

void syncRange(int fd, std::uint64_t offset, std::uint64_t length, unsigned flags, const std::string& path)
{
    if (::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(length), flags) != 0)
        fail(errno, "sync_file_range", path);
}

// The writer's write-behind in bare calls: each full chunk is sent to the drive, the one before it
// waited for and dropped from the cache, and the drive told to store what it holds as often as
// the writer does. Without it the loop would count the page cache and the writer the drive, and
// the ratio would compare the two.
class WriteBehind {
public:
    void begin() { written_ = sent_ = onDrive_ = stored_ = 0; }
    void wrote(int fd, std::uint64_t bytes, const std::string& path)
    {
        written_ += bytes;
        if (written_ - sent_ < rkPlatformWriteBehind::kChunkBytes) return;
        // With a chunk of C bytes: at C the range 0 to C is started and nothing is waited for; at
        // 2C the range C to 2C is started, then 0 to C is waited for and dropped, leaving onDrive_
        // at C and sent_ at 2C. Starting the new range before waiting for the old one keeps the
        // drive supplied during the wait.
        syncRange(fd, sent_, written_ - sent_, SYNC_FILE_RANGE_WRITE, path);
        if (sent_ > onDrive_) waitFor(fd, onDrive_, sent_ - onDrive_, path);
        onDrive_ = sent_;
        sent_ = written_;
        if (onDrive_ - stored_ < rkPlatformWriteBehind::kFlushBytes) return;
        // fdatasync covers the whole file, so it also waits for the range just started; stored_
        // still moves only as far as onDrive_.
        store(fd, path);
        stored_ = onDrive_;
    }
    void finish(int fd, const std::string& path)
    {
        // Takes in both the range under way and the tail that was never sent, which waitFor starts
        // itself. The check keeps the length above zero, because zero would mean up to the end of
        // the file.
        if (written_ > onDrive_) waitFor(fd, onDrive_, written_ - onDrive_, path);
        store(fd, path);
        onDrive_ = sent_ = stored_ = written_;
    }

private:
    // sync_file_range neither writes the file's metadata nor flushes the drive's own cache;
    // fdatasync does both as far as reading the data back needs it.
    static void store(int fd, const std::string& path)
    {
        if (::fdatasync(fd) != 0) fail(errno, "fdatasync", path);
    }
    // Waits for writeback already running, starts what is still dirty and waits for that too. The
    // drop has to come last, since POSIX_FADV_DONTNEED leaves dirty pages in the cache.
    static void waitFor(int fd, std::uint64_t offset, std::uint64_t length, const std::string& path)
    {
        syncRange(fd, offset, length, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER,
                  path);
        ::posix_fadvise(fd, static_cast<off_t>(offset), static_cast<off_t>(length), POSIX_FADV_DONTNEED);
    }

    // Offsets in the current file, kept so that stored_ <= onDrive_ <= sent_ <= written_. Bytes
    // from sent_ to written_ are not sent yet, and those from onDrive_ to sent_ are under way.
    std::uint64_t written_ = 0;
    std::uint64_t sent_ = 0;
    std::uint64_t onDrive_ = 0;
    std::uint64_t stored_ = 0;
};

Clock::time_point deadlineAfter(Clock::time_point start, double seconds)
{
    return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

double rateMBps(std::uint64_t bytes, Clock::duration elapsed)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    // When seconds is 0 the loops never run and no time passes; the result is then 0.0 instead of
    // a division by zero.
    return seconds > 0 ? static_cast<double>(bytes) / layout::kBytesPerMB / seconds : 0.0;
}

}  // namespace

double writeLoop(const std::string& folder, std::uint32_t payloadSize, double seconds, double fileLimitMB)
{
    // Not all zero, so that no file system can store the payload as a hole.
    std::vector<std::uint8_t> payload(payloadSize);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 131 + 7);
    const std::uint8_t second = 0;
    const std::uint8_t milliseconds[4] = {};
    // Lowest byte first: a payloadSize of 70000 (0x11170) becomes 0x70, 0x11, 0x01, 0x00.
    const std::uint8_t length[4] = {static_cast<std::uint8_t>(payloadSize), static_cast<std::uint8_t>(payloadSize >> 8),
                                    static_cast<std::uint8_t>(payloadSize >> 16),
                                    static_cast<std::uint8_t>(payloadSize >> 24)};
    const std::uint64_t recordBytes = layout::kHeaderBytes + payloadSize;
    const auto fileLimitBytes = static_cast<std::uint64_t>(fileLimitMB * layout::kBytesPerMB);

    Descriptor file;
    WriteBehind writeBehind;
    std::string path;
    std::int32_t fileIndex = 0;
    std::uint64_t fileBytes = 0;
    std::uint64_t totalBytes = 0;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = deadlineAfter(start, seconds);
    Clock::time_point now = start;
    while (now < deadline) {
        if (!file.isOpen()) {
            path = rkFormat("%s/bare_%.3d.vit", folder.c_str(), fileIndex);
            // A new file in place of the entry, as the writer makes it: truncating an old one would
            // make the file system write it back at close.
            ::unlink(path.c_str());
            // The result of unlink is not looked at, since there may be no old entry; O_EXCL makes
            // the open fail if one is still there.
            file.open(path, O_WRONLY | O_CREAT | O_EXCL);
            writeBehind.begin();
            fileBytes = 0;
        }
        // The header goes out in pieces of 1, 4 and 4 bytes, so a record costs four calls, or
        // three when the payload is empty.
        writeOnce(file.get(), &second, 1, path);
        writeOnce(file.get(), milliseconds, 4, path);
        writeOnce(file.get(), length, 4, path);
        if (payloadSize > 0) writeOnce(file.get(), payload.data(), payloadSize, path);
        writeBehind.wrote(file.get(), recordBytes, path);
        totalBytes += recordBytes;
        fileBytes += recordBytes;
        // Checked after a whole record, so no record is split between files and a file may pass
        // the limit by less than one record: with 300-byte records and a limit of 1000 bytes it
        // ends at 1200.
        if (fileBytes >= fileLimitBytes) {
            writeBehind.finish(file.get(), path);
            file.close();
            ++fileIndex;
        }
        now = Clock::now();
    }
    // The clock was last read before this, so finishing the last file stays outside the rate,
    // while finishing each full file above counts.
    if (file.isOpen()) writeBehind.finish(file.get(), path);
    return rateMBps(totalBytes, now - start);
}

double readLoop(const std::string& path, std::uint32_t payloadSize, double seconds)
{
    std::vector<std::uint8_t> payload(payloadSize);
    std::uint8_t header[4];
    // The lengths read from the file are not used, so payloadSize has to match the records it
    // holds.
    const std::uint64_t recordBytes = layout::kHeaderBytes + payloadSize;

    Descriptor file;
    std::uint64_t totalBytes = 0;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = deadlineAfter(start, seconds);
    Clock::time_point now = start;
    while (now < deadline) {
        if (!file.isOpen()) {
            file.open(path, O_RDONLY);
            // Every pass from the drive, as the reader's.
            ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_DONTNEED);
        }
        // The first short read ends the chain and closes the file, and the next turn opens it
        // again for another pass.
        const int fd = file.get();
        // A record cut short by the end of the file is not counted, as in the reader.
        if (readOnce(fd, header, 1, path) && readOnce(fd, header, 4, path) && readOnce(fd, header, 4, path) &&
            (payloadSize == 0 || readOnce(fd, payload.data(), payloadSize, path)))
            totalBytes += recordBytes;
        else
            file.close();
        now = Clock::now();
    }
    return rateMBps(totalBytes, now - start);
}

double writeChunkLoop(const std::string& folder, std::uint32_t payloadSize, double seconds, double fileLimitMB,
                      std::size_t chunkBytes)
{
    std::vector<std::uint8_t> payload(payloadSize);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 131 + 7);
    const std::uint64_t recordBytes = layout::kHeaderBytes + payloadSize;
    const auto fileLimitBytes = static_cast<std::uint64_t>(fileLimitMB * layout::kBytesPerMB);
    // One record of room beyond chunkBytes: a record is added only while used is below chunkBytes.
    // With chunks of 1000 and records of 300, used goes from 900 to 1200, within the 1300
    // allocated.
    std::vector<std::uint8_t> chunk(chunkBytes + recordBytes);

    Descriptor file;
    WriteBehind writeBehind;
    std::string path;
    std::int32_t fileIndex = 0;
    std::uint64_t fileBytes = 0;
    std::uint64_t totalBytes = 0;
    std::size_t used = 0;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = deadlineAfter(start, seconds);
    Clock::time_point now = start;
    // Writes whole records only, so a call may carry somewhat more than chunkBytes. Resetting used
    // is what empties the buffer for the next chunk or file.
    const auto flush = [&] {
        writeOnce(file.get(), chunk.data(), used, path);
        writeBehind.wrote(file.get(), used, path);
        used = 0;
    };
    while (now < deadline) {
        if (!file.isOpen()) {
            path = rkFormat("%s/bare_%.3d.vit", folder.c_str(), fileIndex);
            ::unlink(path.c_str());
            file.open(path, O_WRONLY | O_CREAT | O_EXCL);
            writeBehind.begin();
            fileBytes = 0;
        }
        layout::putRecord(chunk.data() + used, 0, 0, payload.data(), payloadSize);
        used += recordBytes;
        if (used >= chunkBytes) flush();
        totalBytes += recordBytes;
        fileBytes += recordBytes;
        if (fileBytes >= fileLimitBytes) {
            // The remainder belongs to this file, so it has to go out before finish and close.
            if (used > 0) flush();
            writeBehind.finish(file.get(), path);
            file.close();
            ++fileIndex;
        }
        now = Clock::now();
    }
    if (file.isOpen()) {
        if (used > 0) flush();
        writeBehind.finish(file.get(), path);
    }
    // totalBytes already counts records that were still in the buffer, so the clock is read again
    // after the last flush and finish.
    return rateMBps(totalBytes, Clock::now() - start);
}

double readChunkLoop(const std::string& path, std::uint32_t payloadSize, double seconds, std::size_t chunkBytes)
{
    std::vector<std::uint8_t> chunk(chunkBytes);
    const std::uint64_t recordBytes = layout::kHeaderBytes + payloadSize;

    Descriptor file;
    std::uint64_t totalBytes = 0;
    std::uint64_t carried = 0;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = deadlineAfter(start, seconds);
    Clock::time_point now = start;
    while (now < deadline) {
        if (!file.isOpen()) {
            file.open(path, O_RDONLY);
            ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_DONTNEED);
            carried = 0;
        }
        ssize_t got;
        do {
            got = ::read(file.get(), chunk.data(), chunk.size());
        } while (got < 0 && errno == EINTR);
        if (got < 0) fail(errno, "read", path);
        // Counts records by arithmetic, carrying the part of a record that ends a chunk. With
        // records of 300 and chunks of 1000, the first read counts 900 and carries 100; the second
        // walks 1100, counts 900 and carries 200.
        const std::uint64_t walked = carried + static_cast<std::uint64_t>(got);
        carried = walked % recordBytes;
        totalBytes += walked - carried;
        // A short count marks the end of the file, as does 0 when its size is a multiple of the
        // chunk. A partial record left over is forgotten at the reopening.
        if (static_cast<std::size_t>(got) < chunk.size()) file.close();
        now = Clock::now();
    }
    return rateMBps(totalBytes, now - start);
}

}  // namespace rkBenchBareLoops
