#include "platform/rkPlatformWholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace rkPlatformWholeFile {
namespace {

// A watcher learns of progress piece by piece: a report of a few megabytes on a slow drive still
// moves often enough.
constexpr std::size_t kPieceBytes = 64 * 1024;

std::string systemError(int number)
{
    return std::error_code(number, std::generic_category()).message();
}

std::string failure(const std::string& what)
{
    return what + ": " + systemError(errno);
}

std::string folderOf(const std::string& path)
{
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

void step(Progress* progress)
{
    if (progress) progress->step();
}

bool givenUp(const Progress* progress)
{
    return progress && progress->givenUp();
}

bool writeAll(int fd, const std::string& text, Progress* progress)
{
    std::size_t done = 0;
    while (done < text.size()) {
        if (givenUp(progress)) {
            errno = ECANCELED;
            return false;
        }
        const ssize_t n = ::write(fd, text.data() + done, std::min(kPieceBytes, text.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
        step(progress);
    }
    return true;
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

bool writtenInPlace(mode_t mode)
{
    return S_ISFIFO(mode) || S_ISCHR(mode) || S_ISSOCK(mode);
}

// A FIFO is opened without waiting for a reader: with none, the open fails at once (ENXIO) instead
// of holding the tool; once open, writes wait for the reader as usual. Only a link the caller has
// seen lead to such a file is followed.
int openInPlace(const std::string& target, bool followLink)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool writeInPlace(const std::string& target, bool followLink, const std::string& text, std::string& error,
                  Progress* progress)
{
    const int fd = openInPlace(target, followLink);
    if (fd < 0) {
        error = failure(errno == ENXIO ? "nobody reads it" : "cannot open it");
        return false;
    }
    // What the name led to a moment ago may have been swapped for a link to a file or a device
    // since: neither is ever written over in place.
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !writtenInPlace(opened.st_mode) ||
        (S_ISCHR(opened.st_mode) && !isStandardStream(opened)))
        error = "it changed while it was opened";
    else if (!writeAll(fd, text, progress))
        error = failure("cannot write it");
    if (::close(fd) != 0 && error.empty()) error = failure("cannot close it");
    return error.empty();
}

// A new entry beside the target; O_EXCL never reuses what is there, O_NOFOLLOW never follows a
// link planted under the name, and the mode follows the umask as for any new file.
int createNamed(int folder, const std::string& stem, std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem + std::to_string(attempt) + ".tmp";
        const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Gives the file made without a name the first free temporary name.
bool linkNamed(int fd, int folder, const std::string& stem, std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem + std::to_string(attempt) + ".tmp";
        if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        // Without /proc, the file itself (which asks for CAP_DAC_READ_SEARCH).
        if (errno == ENOENT && ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// A file made without a name (O_TMPFILE) exists for nobody until the rename is near: a write that
// fails, is given up or dies with the process leaves nothing behind. Where the file system has no
// such files (FUSE, NFS, CIFS), a named one is made and removed on every failure.
bool replaceInFolder(int folder, const std::string& folderPath, const std::string& name, const std::string& text,
                     std::string& error, Progress* progress)
{
    const std::string stem = "." + name + "." + std::to_string(::getpid()) + ".";
    std::string temporary;
    int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    const bool unnamed = fd >= 0;
    if (!unnamed) fd = createNamed(folder, stem, temporary);
    if (fd < 0) {
        error = failure("cannot create a file beside it");
        return false;
    }
    step(progress);
    if (!unnamed && progress && !progress->noteTemporary(folderPath + "/" + temporary)) {
        ::close(fd);
        error = "given up";
        return false;
    }
    struct stat old;
    if (::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
        // The replacement keeps the old report's owner and mode, as an edit in place would; a link
        // is no report, and what it points to lends the new file nothing. Where they cannot be kept
        // (a user may not give a file away), the new file is the writer's own.
        std::ignore = ::fchown(fd, old.st_uid, old.st_gid);
        std::ignore = ::fchmod(fd, old.st_mode & 07777);
    }
    struct stat written;
    if (!writeAll(fd, text, progress))
        error = failure("cannot write it");
    else if (::fsync(fd) != 0)
        error = failure("cannot sync it");
    else if (::fstat(fd, &written) != 0 || static_cast<std::size_t>(written.st_size) != text.size())
        error = "it was not written whole";
    if (error.empty()) step(progress);
    if (error.empty() && unnamed) {
        if (!linkNamed(fd, folder, stem, temporary)) {
            temporary.clear();
            error = failure("cannot create a file beside it");
        } else if (progress && !progress->noteTemporary(folderPath + "/" + temporary)) {
            temporary.clear();
            error = "given up";
        }
    }
    if (::close(fd) != 0 && error.empty()) error = failure("cannot close it");
    if (error.empty() && progress && !progress->beginRename()) error = "given up";
    if (error.empty() && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
        error = failure("cannot put it in place");
    if (error.empty()) {
        step(progress);
        return true;
    }
    if (!temporary.empty()) {
        ::unlinkat(folder, temporary.c_str(), 0);
        if (progress) progress->noteTemporary({});
    }
    return false;
}

bool replaceWhole(const std::string& target, const std::string& text, std::string& error, Progress* progress)
{
    const std::string folderPath = folderOf(target);
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        error = failure("cannot open its folder");
        return false;
    }
    step(progress);
    const bool written =
        replaceInFolder(folder, folderPath, fs::path(target).filename().string(), text, error, progress);
    ::close(folder);
    return written;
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
            const int fd = openInPlace(target, true);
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
    const std::string folder = folderOf(target);
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "no such folder: " + folder;
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return "the folder cannot be written: " + systemError(errno);
    // Whether the drive takes a change now; what the answer says is for the write to find out.
    const int probe = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe >= 0) ::close(probe);
    return {};
}

bool write(const std::string& target, const std::string& text, std::string& error, Progress* progress)
{
    error.clear();
    struct stat entry, followed;
    if (::lstat(target.c_str(), &entry) == 0) {
        if (writtenInPlace(entry.st_mode)) return writeInPlace(target, false, text, error, progress);
        // A link to a terminal, a FIFO or /dev/stderr leads where the report is written in place;
        // any other link is replaced.
        if (S_ISLNK(entry.st_mode) && ::stat(target.c_str(), &followed) == 0 && writtenInPlace(followed.st_mode))
            return writeInPlace(target, true, text, error, progress);
    }
    return replaceWhole(target, text, error, progress);
}

}  // namespace rkPlatformWholeFile
