#include "platform/rkPlatformWholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace rkPlatformWholeFile {
namespace {

std::string systemError(int number)
{
    return std::error_code(number, std::generic_category()).message();
}

// The regular file a report replaces: a link to one is followed, so the link stays and its
// target gets the report.
std::string replacedPath(const std::string& target)
{
    char resolved[PATH_MAX];
    return ::realpath(target.c_str(), resolved) ? std::string(resolved) : target;
}

std::string folderOf(const std::string& path)
{
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string failure(const std::string& what)
{
    return what + ": " + systemError(errno);
}

// Whether st is the file standard output or standard error writes to (a terminal, /dev/stdout).
bool isStandardStream(const struct stat& st)
{
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat stream;
        if (::fstat(fd, &stream) == 0 && stream.st_dev == st.st_dev && stream.st_ino == st.st_ino) return true;
    }
    return false;
}

// A FIFO is opened without waiting for a reader: with none, the open fails at once (ENXIO) instead
// of holding the tool; once open, writes wait for the reader as usual.
int openInPlace(const std::string& target)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool writeInPlace(const std::string& target, const std::string& text, std::string& error)
{
    const int fd = openInPlace(target);
    if (fd < 0) {
        error = failure(errno == ENXIO ? "nobody reads it" : "cannot open it");
        return false;
    }
    if (!writeAll(fd, text)) error = failure("cannot write it");
    if (::close(fd) != 0 && error.empty()) error = failure("cannot close it");
    return error.empty();
}

// A new entry beside the target; O_EXCL never reuses what is there, and the mode follows the
// umask as for any new file.
int createTemporary(const std::string& path, std::string& temporary)
{
    const std::string stem =
        folderOf(path) + "/." + fs::path(path).filename().string() + "." + std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem + "." + std::to_string(attempt) + ".tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool replaceWhole(const std::string& target, const std::string& text, std::string& error)
{
    const std::string path = replacedPath(target);
    std::string temporary;
    const int fd = createTemporary(path, temporary);
    if (fd < 0) {
        error = failure("cannot create a file beside it");
        return false;
    }
    struct stat old;
    if (::stat(path.c_str(), &old) == 0) {
        // The replacement keeps the old report's owner and mode, as an edit in place would.
        (void)::fchown(fd, old.st_uid, old.st_gid);
        (void)::fchmod(fd, old.st_mode & 07777);
    }
    struct stat written;
    if (!writeAll(fd, text))
        error = failure("cannot write it");
    else if (::fsync(fd) != 0)
        error = failure("cannot sync it");
    else if (::fstat(fd, &written) != 0 || static_cast<std::size_t>(written.st_size) != text.size())
        error = "it was not written whole";
    if (::close(fd) != 0 && error.empty()) error = failure("cannot close it");
    if (error.empty() && ::rename(temporary.c_str(), path.c_str()) != 0) error = failure("cannot put it in place");
    if (error.empty()) return true;
    ::unlink(temporary.c_str());
    return false;
}

}  // namespace

std::string refusal(const std::string& target)
{
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
        // A disk or any device but the terminal the tool writes to would be written over.
        if (S_ISBLK(st.st_mode)) return "is a block device, not a file";
        if (S_ISCHR(st.st_mode) && !isStandardStream(st)) return "is a device, not a file";
        if (S_ISFIFO(st.st_mode)) {
            const int fd = openInPlace(target);
            if (fd < 0)
                return errno == ENXIO ? "is a FIFO that nobody reads" : "cannot be written: " + systemError(errno);
            // Kept open until the process ends: a reader (a `cat` of the FIFO) would take a close
            // now for the end of the report and be gone before the report comes.
            static std::vector<int> keptOpen;
            keptOpen.push_back(fd);
            return {};
        }
        if (!S_ISREG(st.st_mode))
            return ::access(target.c_str(), W_OK) == 0 ? "" : "cannot be written: " + systemError(errno);
    } else if (!target.empty() && target.back() == '/') {
        return "names a folder, not a file";
    }
    const std::string folder = folderOf(replacedPath(target));
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "no such folder: " + folder;
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return "the folder cannot be written: " + systemError(errno);
    return {};
}

bool write(const std::string& target, const std::string& text, std::string& error)
{
    error.clear();
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return writeInPlace(target, text, error);
    return replaceWhole(target, text, error);
}

}  // namespace rkPlatformWholeFile
