#include "platform/rkPlatformFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformMounts_linux.h"

namespace rkPlatformFileSystem {

namespace {

class Handle {
public:
    explicit Handle(int fd = -1) : fd_(fd) {}
    ~Handle()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Handle(Handle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Handle& operator=(Handle&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_;
};

// A folder reached only to be looked at: O_PATH needs no right to read it.
Handle openFolder(int at, const char* name, bool followLink)
{
    return Handle(::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));
}

bool identify(const Handle& handle, Identity& id, std::uint64_t& mountId)
{
    struct statx sx;
    if (::statx(handle.fd(), "", AT_EMPTY_PATH | AT_NO_AUTOMOUNT, STATX_INO | STATX_MNT_ID, &sx) != 0) return false;
    id = {static_cast<std::uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor)), sx.stx_ino};
    mountId = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : rkPlatformMounts::mountIdOf(handle.fd(), "");
    return true;
}

// ".." of a mount's root leads to the folder it is mounted on, not to the folder above it in its
// own file system; for a bind mount of a folder, those folders are looked up through another
// mount of the same file system that shows them.
class Ancestry {
public:
    explicit Ancestry(std::vector<Identity>& folders) : folders_(folders) {}

    void climb(Handle folder, int depth)
    {
        Identity id;
        std::uint64_t mountId = 0;
        if (!identify(folder, id, mountId)) return;
        while (true) {
            folders_.push_back(id);
            Handle parent = openFolder(folder.fd(), "..", false);
            Identity parentId;
            std::uint64_t parentMount = 0;
            if (!parent.isOpen() || !identify(parent, parentId, parentMount)) {
                climbHidden(mountId, depth);
                return;
            }
            const bool top = parentId == id;
            if (top || parentMount != mountId) climbHidden(mountId, depth);
            if (top) return;
            folder = std::move(parent);
            id = parentId;
            mountId = parentMount;
        }
    }

private:
    // A chain of bind mounts each showing less than another is short; the bound keeps a table
    // that changes while it is read from leading anywhere.
    static constexpr int kMaxDepth = 16;

    static bool holds(const std::string& root, const std::string& folder)
    {
        return root == "/" || folder == root || (folder.starts_with(root) && folder[root.size()] == '/');
    }

    void climbHidden(std::uint64_t mountId, int depth)
    {
        if (mountId == 0 || depth >= kMaxDepth) return;
        if (!mounts_) {
            mounts_ = rkPlatformMounts::all();
            // The mounts that show most of their file system are tried first.
            std::stable_sort(mounts_->begin(), mounts_->end(),
                             [](const auto& a, const auto& b) { return a.root.size() < b.root.size(); });
        }
        const auto mount =
            std::find_if(mounts_->begin(), mounts_->end(), [&](const auto& m) { return m.id == mountId; });
        if (mount == mounts_->end() || mount->root == "/" || mount->root.empty()) return;
        const std::size_t slash = mount->root.rfind('/');
        const std::string above = slash == 0 || slash == std::string::npos ? "/" : mount->root.substr(0, slash);
        for (const rkPlatformMounts::Mount& other : *mounts_) {
            if (other.id == mount->id || other.device != mount->device || !holds(other.root, above)) continue;
            if (Handle folder = openShown(other, above); folder.isOpen()) {
                climb(std::move(folder), depth + 1);
                return;
            }
        }
    }

    // The folder `inFileSystem` of the mount's file system as the mount shows it, each level a
    // real folder of that mount, never a link or a mount on top.
    static Handle openShown(const rkPlatformMounts::Mount& mount, const std::string& inFileSystem)
    {
        Handle folder = openFolder(AT_FDCWD, mount.point.c_str(), true);
        Identity id;
        std::uint64_t mountId = 0;
        if (!folder.isOpen() || !identify(folder, id, mountId) || mountId != mount.id) return Handle();
        std::size_t at = mount.root == "/" ? 0 : mount.root.size();
        while (at < inFileSystem.size()) {
            const std::size_t end = std::min(inFileSystem.find('/', at + 1), inFileSystem.size());
            const std::string name = inFileSystem.substr(at + 1, end - at - 1);
            at = end;
            if (name.empty()) continue;
            folder = openFolder(folder.fd(), name.c_str(), false);
            if (!folder.isOpen() || !identify(folder, id, mountId) || mountId != mount.id) return Handle();
        }
        return folder;
    }

    std::vector<Identity>& folders_;
    std::optional<std::vector<rkPlatformMounts::Mount>> mounts_;
};

}  // namespace

bool pathExists(const std::string& path)
{
    std::string copy = path;
    if (copy.size() > 1 && copy.back() == '/') copy.pop_back();
    struct stat st;
    return !copy.empty() && ::lstat(copy.c_str(), &st) == 0;
}

bool canonicalPath(const std::string& path, std::string& canonical)
{
    char* resolved = path.empty() ? nullptr : ::realpath(path.c_str(), nullptr);
    if (!resolved) return false;
    canonical = resolved;
    std::free(resolved);
    return true;
}

bool freeBytesAvailable(const std::string& path, std::uint64_t& bytes)
{
    struct statvfs vfs;
    if (path.empty() || ::statvfs(path.c_str(), &vfs) != 0) return false;
    bytes = static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
    return true;
}

bool identity(const std::string& path, Identity& id)
{
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

bool identity(const rkPlatformFolder& folder, Identity& id)
{
    struct stat st;
    if (!folder.isOpen() || ::fstat(static_cast<int>(folder.handle()), &st) != 0) return false;
    id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

bool folderAncestry(const std::string& path, std::vector<Identity>& folders)
{
    folders.clear();
    if (path.empty()) return false;
    Handle folder = openFolder(AT_FDCWD, path.c_str(), true);
    if (!folder.isOpen()) return false;
    Ancestry(folders).climb(std::move(folder), 0);
    return !folders.empty();
}

bool identity(std::FILE* stream, Identity& id)
{
    struct stat st;
    if (!stream || ::fstat(::fileno(stream), &st) != 0) return false;
    id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

}  // namespace rkPlatformFileSystem
