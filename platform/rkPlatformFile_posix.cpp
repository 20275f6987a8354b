/*
 * Reads or writes one file in sequence through a POSIX descriptor held under an exclusive lock.
 * Opening reports refusal by returning false, while a failed read, write or explicit close throws
 * std::system_error carrying an errno value. Reads and writes advance the descriptor's own offset,
 * so the order of calls decides which bytes they touch.
 */
#include "platform/rkPlatformFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

[[noreturn]] void throwErrno(const char* what, int error)
{
    throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

rkPlatformFile::~rkPlatformFile()
{
    // A close error is dropped here, as a destructor must not throw; calling close() first reports
    // it.
    if (fd_ >= 0) ::close(fd_);
}

bool rkPlatformFile::open(const std::string& path, Mode mode)
{
    if (fd_ >= 0) return false;
    // No O_TRUNC: a file that another open holds must not lose its content before the lock
    // tells us it is held.
    const int flags = mode == Mode::createForWrite ? (O_WRONLY | O_CREAT) : O_RDONLY;
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st;
    // Like O_TRUNC, truncation applies to regular files only; a device stands as it is.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 ||
        (mode == Mode::createForWrite && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return false;
    }
    // Stored only after locking and truncation succeed, so a failed open leaves the object closed.
    fd_ = fd;
    return true;
}

void rkPlatformFile::write(const void* data, std::size_t size)
{
    if (fd_ < 0) throwErrno("write", EBADF);
    ssize_t written;
    do {
        written = ::write(fd_, data, size);
    } while (written < 0 && errno == EINTR);
    if (written < 0) throwErrno("write", errno);
    if (static_cast<std::size_t>(written) != size) throwErrno("short write", ENOSPC);
}

std::size_t rkPlatformFile::read(void* data, std::size_t size)
{
    if (fd_ < 0) throwErrno("read", EBADF);
    auto* out = static_cast<char*>(data);
    std::size_t total = 0;
    while (total < size) {
        // If 6 of 10 bytes arrive first, the next call asks for 4 at out + 6.
        const ssize_t got = ::read(fd_, out + total, size - total);
        if (got < 0) {
            if (errno == EINTR) continue;
            throwErrno("read", errno);
        }
        // End of file is no error: the caller sees a total below size.
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

void rkPlatformFile::close()
{
    if (fd_ < 0) return;
    const int fd = fd_;
    // Cleared first, so that after a throw the destructor cannot close a number already reused for
    // another file.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) throwErrno("close", errno);
}
