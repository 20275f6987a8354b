#include "platform/rkPlatformFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/rkPlatformHeldRoots.h"
#include "platform/rkPlatformMounts_linux.h"

namespace {

// Mount identity of an entry, without following it.
struct Identity {
    bool found = false;
    mode_t mode = 0;
    std::uint64_t device = 0;
    std::uint64_t mountId = 0;  // 0 where the kernel does not tell
};

Identity identify(int folder, const char* name)
{
    Identity id;
    struct statx sx;
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
    if (::statx(folder, name, flags, STATX_TYPE | STATX_MODE | STATX_MNT_ID, &sx) != 0) return id;
    id.found = true;
    id.mode = sx.stx_mode;
    id.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    id.mountId = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : rkPlatformMounts::mountIdOf(folder, name);
    return id;
}

// The mount tells a bind mount of the same file system apart, which the device number does not,
// and it stays the same where a stacked file system (overlay) or a btrfs subvolume gives files
// other device numbers than their folders. The device decides only where no mount id is known.
bool onMount(const Identity& id, std::uint64_t device, std::uint64_t mountId)
{
    if (id.mountId && mountId) return id.mountId == mountId;
    return id.device == device;
}

rkPlatformFolder::EntryKind kindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return rkPlatformFolder::EntryKind::directory;
    if (S_ISLNK(mode)) return rkPlatformFolder::EntryKind::link;
    if (S_ISREG(mode)) return rkPlatformFolder::EntryKind::file;
    return rkPlatformFolder::EntryKind::other;
}

bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

bool rkPlatformFolder::adopt(std::intptr_t handle)
{
    const Identity id = identify(handle, "");
    if (!id.found || !S_ISDIR(id.mode)) {
        ::close(handle);
        return false;
    }
    close();
    handle_ = handle;
    device_ = id.device;
    mountId_ = id.mountId;
    return true;
}

bool rkPlatformFolder::openPath(const std::string& path)
{
    if (path.empty()) return false;
    if (const auto held = rkPlatformHeldRoots::find(path)) return reopen(*held);
    const int handle = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return handle >= 0 && adopt(handle);
}

bool rkPlatformFolder::reopen(const rkPlatformFolder& other)
{
    if (!other.isOpen()) return false;
    // A new open file description, not a dup: a lock held on the other is not shared with this one.
    const int handle = ::openat(static_cast<int>(other.handle_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return handle >= 0 && adopt(handle);
}

bool rkPlatformFolder::openParent(const std::string& path, std::string& name)
{
    const std::size_t slash = path.rfind('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    return openPath(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash));
}

bool rkPlatformFolder::openChild(const rkPlatformFolder& parent, const std::string& name, bool create)
{
    if (!parent.isOpen() || !isPlainName(name)) return false;
    if (create) ::mkdirat(parent.handle_, name.c_str(), 0777);
    const int handle = ::openat(parent.handle_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0) return false;
    const Identity id = identify(handle, "");
    // Checked on the open handle: what was opened is what is used, whatever the name points to now.
    if (!id.found || !onMount(id, parent.device_, parent.mountId_)) {
        ::close(handle);
        return false;
    }
    return adopt(handle);
}

void rkPlatformFolder::close()
{
    if (handle_ != kNoHandle) ::close(handle_);
    handle_ = kNoHandle;
}

bool rkPlatformFolder::entry(const std::string& name, Entry& found) const
{
    if (!isOpen() || !isPlainName(name)) return false;
    const Identity id = identify(handle_, name.c_str());
    if (!id.found) return false;
    found = {name, kindOf(id.mode), !onMount(id, device_, mountId_)};
    return true;
}

bool rkPlatformFolder::list(std::vector<Entry>& entries) const
{
    entries.clear();
    if (!isOpen()) return false;
    // fdopendir takes over the descriptor it is given, so it gets a copy of ours.
    const int copy = ::openat(handle_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0) return false;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    // NOLINTNEXTLINE(concurrency-mt-unsafe): no other thread reads this stream
    while (const dirent* item = ::readdir(dir)) {
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
        Entry found;
        if (entry(item->d_name, found)) entries.push_back(std::move(found));
    }
    ::closedir(dir);
    return true;
}

bool rkPlatformFolder::removeFile(const std::string& name) const
{
    return isOpen() && isPlainName(name) && ::unlinkat(handle_, name.c_str(), 0) == 0;
}

bool rkPlatformFolder::removeFolder(const std::string& name) const
{
    return isOpen() && isPlainName(name) && ::unlinkat(handle_, name.c_str(), AT_REMOVEDIR) == 0;
}

bool rkPlatformFolder::makeWritable() const
{
    struct stat st;
    if (!isOpen() || ::fstat(handle_, &st) != 0) return false;
    const mode_t wanted = (st.st_mode & 07777) | S_IWUSR | S_IXUSR;
    return wanted == (st.st_mode & 07777) || ::fchmod(handle_, wanted) == 0;
}

bool rkPlatformFolder::freeBytes(std::uint64_t& bytes) const
{
    struct statvfs vfs;
    if (!isOpen() || ::fstatvfs(handle_, &vfs) != 0) return false;
    bytes = static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
    return true;
}

bool rkPlatformFolder::totalBytes(std::uint64_t& bytes) const
{
    struct statvfs vfs;
    if (!isOpen() || ::fstatvfs(handle_, &vfs) != 0) return false;
    bytes = static_cast<std::uint64_t>(vfs.f_blocks) * static_cast<std::uint64_t>(vfs.f_frsize);
    return true;
}

bool rkPlatformFolder::unusedBytes(std::uint64_t& bytes) const
{
    struct statvfs vfs;
    if (!isOpen() || ::fstatvfs(handle_, &vfs) != 0) return false;
    bytes = static_cast<std::uint64_t>(vfs.f_bfree) * static_cast<std::uint64_t>(vfs.f_frsize);
    return true;
}

bool rkPlatformFolder::tryLockExclusive() const
{
    if (!isOpen()) return false;
    int result;
    do {
        result = ::flock(handle_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}
