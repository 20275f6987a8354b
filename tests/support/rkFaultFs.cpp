#include "support/rkFaultFs.h"

// The interface of libfuse 3.14, Debian's; the handlers below follow its signatures.
#define FUSE_USE_VERSION 314
#include <fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

namespace {

rkFaultFs& self()
{
    return *static_cast<rkFaultFs*>(fuse_get_context()->private_data);
}

// The paths libfuse hands over start at the mount's root ("/a/b"); below the backing folder's
// handle they are relative ("a/b"), and the root itself is ".". A missing path (a call on a file
// unlinked while open comes with its handle only) names nothing.
const char* relative(const char* path)
{
    if (path == nullptr) return "";
    while (*path == '/') ++path;
    return *path == '\0' ? "." : path;
}

// The call a handler serves, as the state file tells it: faultWrite serves "write".
std::string operationName(const char* handler)
{
    std::string name(handler + std::char_traits<char>::length("fault"));
    name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}

int answer(int result)
{
    return result < 0 ? -errno : 0;
}

int handleOf(const fuse_file_info* file)
{
    return static_cast<int>(file->fh);
}

DIR* folderOf(const fuse_file_info* file)
{
    return reinterpret_cast<DIR*>(static_cast<std::uintptr_t>(file->fh));
}

// The page cache of the mount is bypassed (direct_io below); asking the backing folder for
// O_DIRECT as well would only add its alignment rules to libfuse's buffers.
int backingFlags(int flags)
{
    return flags & ~O_DIRECT;
}

void* faultInit(fuse_conn_info*, fuse_config* config)
{
    // Nothing is cached by the kernel, so that a change of mode meets the very next call: no
    // name, attribute or page is answered without asking the file system.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->direct_io = 1;
    // The backing folder's inode numbers, so that the identity of a folder reads the same
    // through the mount every time.
    config->use_ino = 1;
    config->readdir_ino = 1;
    // A file unlinked while open goes at once, as on a local drive, instead of lingering as a
    // hidden file that would keep its folder from being removed; calls on its handle then come
    // without a path.
    config->hard_remove = 1;
    config->nullpath_ok = 1;
    return &self();
}

int faultGetattr(const char* path, struct stat* status, fuse_file_info* file)
{
    auto& fs = self();
    if (const int refused = fs.gate(__func__)) return refused;
    if (file != nullptr) return answer(::fstat(handleOf(file), status));
    return answer(::fstatat(fs.backing(), relative(path), status, AT_SYMLINK_NOFOLLOW));
}

int faultAccess(const char* path, int mask)
{
    auto& fs = self();
    if (const int refused = fs.gate(__func__)) return refused;
    return answer(::faccessat(fs.backing(), relative(path), mask, AT_SYMLINK_NOFOLLOW));
}

int faultReadlink(const char* path, char* buffer, size_t size)
{
    auto& fs = self();
    if (const int refused = fs.gate(__func__)) return refused;
    if (size == 0) return -EINVAL;
    const ssize_t length = ::readlinkat(fs.backing(), relative(path), buffer, size - 1);
    if (length < 0) return -errno;
    buffer[length] = '\0';
    return 0;
}

int faultMknod(const char* path, mode_t mode, dev_t device)
{
    auto& fs = self();
    if (const int refused = fs.gate(__func__)) return refused;
    return answer(::mknodat(fs.backing(), relative(path), mode, device));
}

int faultMkdir(const char* path, mode_t mode)
{
    auto& fs = self();
    if (const int refused = fs.gate(__func__)) return refused;
    return answer(::mkdirat(fs.backing(), relative(path), mode));
}

int faultUnlink(const char* path)
{
    auto& fs = self();
    if (const int refused = fs.gate(__func__)) return refused;
    return answer(::unlinkat(fs.backing(), relative(path), 0));
}

int faultRmdir(const char* path)
{
    auto& fs = self();
    if (const int refused = fs.gate(__func__)) return refused;
    return answer(::unlinkat(fs.backing(), relative(path), AT_REMOVEDIR));
}

int faultSymlink(const char* target, const char* path)
{
    auto& fs = self();
    if (const int refused = fs.gate(__func__)) return refused;
    return answer(::symlinkat(target, fs.backing(), relative(path)));
}

int faultRename(const char* from, const char* to, unsigned int flags)
{
    auto& fs = self();
    if (const int refused = fs.gate(__func__)) return refused;
    return answer(::renameat2(fs.backing(), relative(from), fs.backing(), relative(to), flags));
}

int faultLink(const char* from, const char* to)
{
    auto& fs = self();
    if (const int refused = fs.gate(__func__)) return refused;
    return answer(::linkat(fs.backing(), relative(from), fs.backing(), relative(to), 0));
}

int faultChmod(const char* path, mode_t mode, fuse_file_info* file)
{
    auto& fs = self();
    if (const int refused = fs.gate(__func__)) return refused;
    if (file != nullptr) return answer(::fchmod(handleOf(file), mode));
    return answer(::fchmodat(fs.backing(), relative(path), mode, 0));
}

int faultChown(const char* path, uid_t user, gid_t group, fuse_file_info* file)
{
    auto& fs = self();
    if (const int refused = fs.gate(__func__)) return refused;
    if (file != nullptr) return answer(::fchown(handleOf(file), user, group));
    return answer(::fchownat(fs.backing(), relative(path), user, group, AT_SYMLINK_NOFOLLOW));
}

int faultTruncate(const char* path, off_t size, fuse_file_info* file)
{
    auto& fs = self();
    if (const int refused = fs.gate(__func__)) return refused;
    if (file != nullptr) return answer(::ftruncate(handleOf(file), size));
    const int handle = ::openat(fs.backing(), relative(path), O_WRONLY | O_CLOEXEC);
    if (handle < 0) return -errno;
    const int result = answer(::ftruncate(handle, size));
    ::close(handle);
    return result;
}

int faultUtimens(const char* path, const struct timespec times[2], fuse_file_info* file)
{
    auto& fs = self();
    if (const int refused = fs.gate(__func__)) return refused;
    if (file != nullptr) return answer(::futimens(handleOf(file), times));
    return answer(::utimensat(fs.backing(), relative(path), times, AT_SYMLINK_NOFOLLOW));
}

int faultCreate(const char* path, mode_t mode, fuse_file_info* file)
{
    auto& fs = self();
    if (const int refused = fs.gate(__func__)) return refused;
    const int handle = ::openat(fs.backing(), relative(path), backingFlags(file->flags) | O_CREAT | O_CLOEXEC, mode);
    if (handle < 0) return -errno;
    file->fh = static_cast<std::uint64_t>(handle);
    return 0;
}

int faultOpen(const char* path, fuse_file_info* file)
{
    auto& fs = self();
    if (const int refused = fs.gate(__func__)) return refused;
    const int handle = ::openat(fs.backing(), relative(path), backingFlags(file->flags) | O_CLOEXEC);
    if (handle < 0) return -errno;
    file->fh = static_cast<std::uint64_t>(handle);
    return 0;
}

int faultRead(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    if (const int refused = self().gate(__func__)) return refused;
    self().pace(static_cast<std::uint64_t>(offset), size);
    const ssize_t got = ::pread(handleOf(file), buffer, size, offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

int faultWrite(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    if (const int refused = self().gate(__func__)) return refused;
    self().pace(static_cast<std::uint64_t>(offset), size);
    const ssize_t put = ::pwrite(handleOf(file), buffer, size, offset);
    return put < 0 ? -errno : static_cast<int>(put);
}

int faultStatfs(const char*, struct statvfs* status)
{
    auto& fs = self();
    if (const int refused = fs.gate(__func__)) return refused;
    return answer(::fstatvfs(fs.backing(), status));
}

int faultFlush(const char*, fuse_file_info* file)
{
    if (const int refused = self().gate(__func__)) return refused;
    // A close of a copy of the handle reports what the backing file system reports at close,
    // while the handle itself stays open for the release that follows.
    const int copy = ::dup(handleOf(file));
    if (copy < 0) return -errno;
    return answer(::close(copy));
}

int faultRelease(const char*, fuse_file_info* file)
{
    // Held like any call, but the handle is closed whatever the mode: the kernel has forgotten
    // the file already and nobody would ever close it otherwise.
    self().gate(__func__);
    ::close(handleOf(file));
    return 0;
}

int faultFsync(const char*, int dataOnly, fuse_file_info* file)
{
    if (const int refused = self().gate(__func__)) return refused;
    return answer(dataOnly ? ::fdatasync(handleOf(file)) : ::fsync(handleOf(file)));
}

int faultFallocate(const char*, int mode, off_t offset, off_t length, fuse_file_info* file)
{
    if (const int refused = self().gate(__func__)) return refused;
    return answer(::fallocate(handleOf(file), mode, offset, length));
}

int faultOpendir(const char* path, fuse_file_info* file)
{
    auto& fs = self();
    if (const int refused = fs.gate(__func__)) return refused;
    const int handle = ::openat(fs.backing(), relative(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) return -errno;
    DIR* folder = ::fdopendir(handle);
    if (folder == nullptr) {
        const int error = errno;
        ::close(handle);
        return -error;
    }
    file->fh = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(folder));
    return 0;
}

int faultReaddir(const char*, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* file, fuse_readdir_flags)
{
    if (const int refused = self().gate(__func__)) return refused;
    // Every entry in one go with no offsets: libfuse keeps the listing and serves the kernel's
    // later pieces from it, and asks again from the start only when the folder is rewound.
    DIR* folder = folderOf(file);
    ::rewinddir(folder);
    for (;;) {
        errno = 0;
        // NOLINTNEXTLINE(concurrency-mt-unsafe): the kernel asks for an open folder one call at a time
        const dirent* entry = ::readdir(folder);
        if (entry == nullptr) return -errno;
        struct stat status {};
        status.st_ino = entry->d_ino;
        status.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &status, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) return 0;
    }
}

int faultReleasedir(const char*, fuse_file_info* file)
{
    self().gate(__func__);
    ::closedir(folderOf(file));
    return 0;
}

int faultFsyncdir(const char*, int, fuse_file_info* file)
{
    if (const int refused = self().gate(__func__)) return refused;
    return answer(::fsync(::dirfd(folderOf(file))));
}

fuse_operations makeOperations()
{
    fuse_operations operations{};
    operations.init = faultInit;
    operations.getattr = faultGetattr;
    operations.access = faultAccess;
    operations.readlink = faultReadlink;
    operations.mknod = faultMknod;
    operations.mkdir = faultMkdir;
    operations.unlink = faultUnlink;
    operations.rmdir = faultRmdir;
    operations.symlink = faultSymlink;
    operations.rename = faultRename;
    operations.link = faultLink;
    operations.chmod = faultChmod;
    operations.chown = faultChown;
    operations.truncate = faultTruncate;
    operations.utimens = faultUtimens;
    operations.create = faultCreate;
    operations.open = faultOpen;
    operations.read = faultRead;
    operations.write = faultWrite;
    operations.statfs = faultStatfs;
    operations.flush = faultFlush;
    operations.release = faultRelease;
    operations.fsync = faultFsync;
    operations.fallocate = faultFallocate;
    operations.opendir = faultOpendir;
    operations.readdir = faultReaddir;
    operations.releasedir = faultReleasedir;
    operations.fsyncdir = faultFsyncdir;
    return operations;
}

}  // namespace

rkFaultFs::rkFaultFs(int backingFolder) : backing_(backingFolder)
{}

rkFaultFs::~rkFaultFs()
{
    ::close(backing_);
}

const fuse_operations& rkFaultFs::operations()
{
    static const fuse_operations operations = makeOperations();
    return operations;
}

rkFaultFsMode rkFaultFs::mode() const
{
    std::lock_guard lock(mutex_);
    return mode_;
}

void rkFaultFs::setMode(rkFaultFsMode mode)
{
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        mode_ = mode;
    }
    changed_.notify_all();
}

void rkFaultFs::stopFaults()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        mode_ = rkFaultFsMode::normal;
    }
    changed_.notify_all();
}

std::vector<std::string> rkFaultFs::heldCalls() const
{
    std::lock_guard lock(mutex_);
    return {held_.begin(), held_.end()};
}

int rkFaultFs::gate(const char* handler)
{
    std::unique_lock lock(mutex_);
    if (mode_ == rkFaultFsMode::hang) {
        const auto held = held_.insert(operationName(handler));
        changed_.wait(lock, [this] { return mode_ != rkFaultFsMode::hang; });
        held_.erase(held);
    }
    return mode_ == rkFaultFsMode::error ? -EIO : 0;
}

void rkFaultFs::slowBeyond(std::uint64_t fromByte, std::uint64_t bytesPerSecond)
{
    std::lock_guard lock(mutex_);
    slowFrom_ = fromByte;
    slowRate_ = bytesPerSecond;
}

void rkFaultFs::pace(std::uint64_t offset, std::size_t size)
{
    using namespace std::chrono;
    steady_clock::time_point passAt;
    {
        std::lock_guard lock(mutex_);
        const std::uint64_t end = offset + size;
        if (slowRate_ == 0 || end <= slowFrom_) return;
        const std::uint64_t slowBytes = end - std::max(offset, slowFrom_);
        const auto takes =
            duration_cast<steady_clock::duration>(duration<double>(double(slowBytes) / double(slowRate_)));
        slowFreeAt_ = std::max(slowFreeAt_, steady_clock::now()) + takes;
        passAt = slowFreeAt_;
    }
    std::this_thread::sleep_until(passAt);
}
