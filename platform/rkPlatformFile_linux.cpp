#include "platform/rkPlatformFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <system_error>

#include "platform/rkPlatformFolder.h"

namespace {

std::atomic<std::uint64_t> cacheDropCount{0};
std::atomic<rkPlatformFile::LockCall> lockCall{nullptr};

[[noreturn]] void throwErrno(const char* what, int error)
{
    throw std::system_error(error, std::generic_category(), what);
}

int lockFile(int fd, int operation)
{
    const rkPlatformFile::LockCall call = lockCall.load(std::memory_order_acquire);
    int result;
    do {
        result = call ? call(fd, operation) : ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

// A file system that cannot lock at all does not stop a read: the drive lock already keeps other
// tests away, and the read test of a network share must read.
bool lockUnsupported(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL || error == ENOSYS;
}

}  // namespace

rkPlatformFile::~rkPlatformFile()
{
    if (handle_ != kNoHandle) ::close(handle_);
}

bool rkPlatformFile::open(const rkPlatformFolder& folder, const std::string& name, Mode mode)
{
    if (handle_ != kNoHandle || !folder.isOpen() || name.empty() || name.find('/') != std::string::npos) return false;
    const bool writing = mode == Mode::createForWrite;
    // Whatever stands at the name (an old file, a link, a hard link to someone else's file) is
    // replaced, never written through: it goes first, and the new file must be new.
    if (writing) ::unlinkat(folder.handle(), name.c_str(), 0);
    const int flags =
        writing ? O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC : O_RDONLY | O_NOFOLLOW | O_CLOEXEC;
    int fd;
    do {
        fd = ::openat(folder.handle(), name.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const bool locked =
        regular && (lockFile(fd, (writing ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0 || (!writing && lockUnsupported(errno)));
    if (!locked) {
        ::close(fd);
        return false;
    }
    handle_ = fd;
    return true;
}

void rkPlatformFile::write(const void* data, std::size_t size)
{
    if (handle_ == kNoHandle) throwErrno("write", EBADF);
    ssize_t written;
    do {
        written = ::write(handle_, data, size);
    } while (written < 0 && errno == EINTR);
    if (written < 0) throwErrno("write", errno);
    if (static_cast<std::size_t>(written) != size) throwErrno("short write", ENOSPC);
}

// One call takes up to IOV_MAX pieces, and copies each straight from where it lies.
void rkPlatformFile::write(const Piece* pieces, std::size_t count)
{
    if (handle_ == kNoHandle) throwErrno("write", EBADF);
    iovec vectors[IOV_MAX];
    while (count > 0) {
        const std::size_t batch = count < IOV_MAX ? count : IOV_MAX;
        std::size_t size = 0;
        for (std::size_t i = 0; i < batch; ++i) {
            vectors[i].iov_base = const_cast<void*>(pieces[i].data);
            vectors[i].iov_len = pieces[i].size;
            size += pieces[i].size;
        }
        ssize_t written;
        do {
            written = ::writev(handle_, vectors, static_cast<int>(batch));
        } while (written < 0 && errno == EINTR);
        if (written < 0) throwErrno("write", errno);
        if (static_cast<std::size_t>(written) != size) throwErrno("short write", ENOSPC);
        pieces += batch;
        count -= batch;
    }
}

std::size_t rkPlatformFile::read(void* data, std::size_t size)
{
    if (handle_ == kNoHandle) throwErrno("read", EBADF);
    auto* out = static_cast<char*>(data);
    std::size_t total = 0;
    while (total < size) {
        const ssize_t got = ::read(handle_, out + total, size - total);
        if (got < 0) {
            if (errno == EINTR) continue;
            throwErrno("read", errno);
        }
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

void rkPlatformFile::startWriteBack(std::uint64_t offset, std::uint64_t length)
{
    if (handle_ == kNoHandle) throwErrno("write-back", EBADF);
    if (::sync_file_range(handle_, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE) !=
            0 &&
        errno != ESPIPE && errno != EINVAL && errno != ENOSYS)
        throwErrno("write-back", errno);
}

// A slow drive takes a chunk over seconds; waiting for it a quarter megabyte at a time lets its
// bytes count as they arrive rather than in lumps of a chunk.
std::uint64_t rkPlatformFile::writeBackPieceBytes()
{
    return 256u << 10;
}

void rkPlatformFile::finishWriteBack(std::uint64_t offset, std::uint64_t length)
{
    if (handle_ == kNoHandle) throwErrno("write-back", EBADF);
    constexpr unsigned kWait = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    if (::sync_file_range(handle_, static_cast<off_t>(offset), static_cast<off_t>(length), kWait) != 0) {
        // Where ranges cannot be written back on their own, the whole file is.
        if (errno != ESPIPE && errno != EINVAL && errno != ENOSYS) throwErrno("write-back", errno);
        sync();
    }
    // The cache drops only whole folios that lie within the range, and keeps a file's data in
    // folios of up to 2 MB (on x86-64), each aligned to its size. The range is widened to whole
    // 2-MB blocks, so that a folio at a piece's edge goes with the piece that ends it (what is
    // still being written is not dropped).
    constexpr std::uint64_t kLargestFolio = 2u << 20;
    const std::uint64_t first = offset / kLargestFolio * kLargestFolio;
    const std::uint64_t end = (offset + length + kLargestFolio - 1) / kLargestFolio * kLargestFolio;
    ::posix_fadvise(handle_, static_cast<off_t>(first), static_cast<off_t>(end - first), POSIX_FADV_DONTNEED);
}

bool rkPlatformFile::preallocate(std::uint64_t bytes)
{
    if (handle_ == kNoHandle) throwErrno("preallocate", EBADF);
    int result;
    do {
        result = ::fallocate(handle_, 0, 0, static_cast<off_t>(bytes));
    } while (result != 0 && errno == EINTR);
    if (result == 0) return true;
    // glibc's posix_fallocate would write the blocks instead; the caller decides whether it may.
    if (errno == EOPNOTSUPP || errno == ENOSYS) return false;
    throwErrno("preallocate", errno);
}

void rkPlatformFile::sync()
{
    if (handle_ == kNoHandle) throwErrno("sync", EBADF);
    int result;
    do {
        result = ::fdatasync(handle_);
    } while (result != 0 && errno == EINTR);
    if (result != 0 && errno != EINVAL && errno != EROFS) throwErrno("sync", errno);
}

void rkPlatformFile::dropCache()
{
    if (handle_ == kNoHandle) return;
    cacheDropCount.fetch_add(1, std::memory_order_relaxed);
    ::posix_fadvise(handle_, 0, 0, POSIX_FADV_DONTNEED);
}

void rkPlatformFile::close()
{
    if (handle_ == kNoHandle) return;
    const int fd = handle_;
    handle_ = kNoHandle;
    if (::close(fd) != 0 && errno != EINTR) throwErrno("close", errno);
}

std::uint64_t rkPlatformFile::cacheDrops()
{
    return cacheDropCount.load(std::memory_order_relaxed);
}

void rkPlatformFile::setLockCall(LockCall call)
{
    lockCall.store(call, std::memory_order_release);
}
