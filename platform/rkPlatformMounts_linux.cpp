/*
 * Finds the mount an entry lies on by asking the kernel in up to three ways, and lists the
 * process's mounts through libmount. Each way answers 0 for "not known", which is what sends
 * mountIdOf on to the next one. An empty name stands for the open folder itself in each call that
 * takes a name.
 */
#include "platform/rkPlatformMounts_linux.h"

#include <fcntl.h>
#include <libmount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <memory>

namespace rkPlatformMounts {

namespace {

int emptyPathFlag(const char* name)
{
    return name[0] == '\0' ? AT_EMPTY_PATH : 0;
}

}  // namespace

std::uint64_t mountIdFromStatx(int folder, const char* name)
{
    struct statx sx;
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | emptyPathFlag(name);
    // A kernel without this field can succeed and leave it unfilled, so the returned mask is
    // checked as well; sx is not initialised, and its content would otherwise pass for an id.
    if (::statx(folder, name, flags, STATX_MNT_ID, &sx) != 0 || !(sx.stx_mask & STATX_MNT_ID)) return 0;
    return sx.stx_mnt_id;
}

std::uint64_t mountIdFromFdInfo(int handle)
{
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(handle));
    std::string key;
    while (info >> key) {
        if (key == "mnt_id:") {
            std::uint64_t id = 0;
            return info >> id ? id : 0;
        }
        // Drops the rest of a line with another key: of "flags: 02" the loop reads "flags:" and
        // skips the value.
        info.ignore(4096, '\n');
    }
    return 0;
}

std::uint64_t mountIdFromHandle(int folder, const char* name)
{
    // Only the mount id is wanted; a handle too small for the file's own is still answered with it.
    alignas(file_handle) unsigned char buffer[sizeof(file_handle) + MAX_HANDLE_SZ] = {};
    auto* handle = reinterpret_cast<file_handle*>(buffer);
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mountId = 0;
    // mountId starts at 0, so an EOVERFLOW that left it unset would still end as "not known".
    if (::name_to_handle_at(folder, name, handle, &mountId, emptyPathFlag(name)) != 0 && errno != EOVERFLOW) return 0;
    return mountId > 0 ? static_cast<std::uint64_t>(mountId) : 0;
}

std::uint64_t mountIdOf(int folder, const char* name)
{
    if (const std::uint64_t id = mountIdFromStatx(folder, name)) return id;
    // O_PATH opens the entry itself, a link or a FIFO included, without reading or following it.
    const int handle = name[0] == '\0' ? ::dup(folder) : ::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (handle >= 0) {
        // The handle has to stay open until this is read, because its fdinfo entry goes away with
        // it.
        const std::uint64_t id = mountIdFromFdInfo(handle);
        ::close(handle);
        if (id) return id;
    }
    return mountIdFromHandle(folder, name);
}

std::vector<Mount> all()
{
    struct TableRelease {
        void operator()(libmnt_table* table) const { mnt_unref_table(table); }
    };
    struct IterRelease {
        void operator()(libmnt_iter* iter) const { mnt_free_iter(iter); }
    };
    std::vector<Mount> mounts;
    const std::unique_ptr<libmnt_table, TableRelease> table(mnt_new_table_from_file("/proc/self/mountinfo"));
    const std::unique_ptr<libmnt_iter, IterRelease> iter(mnt_new_iter(MNT_ITER_FORWARD));
    if (!table || !iter) return mounts;
    libmnt_fs* fs = nullptr;
    while (mnt_table_next_fs(table.get(), iter.get(), &fs) == 0) {
        const char* root = mnt_fs_get_root(fs);
        const char* point = mnt_fs_get_target(fs);
        // An id of 0 would read as "not known", and a negative one would turn into a huge number
        // in the unsigned cast below.
        if (!root || !point || mnt_fs_get_id(fs) <= 0) continue;
        // The two strings belong to the table, so they are copied into the Mount before the table
        // is released on return.
        mounts.push_back({static_cast<std::uint64_t>(mnt_fs_get_id(fs)),
                          static_cast<std::uint64_t>(mnt_fs_get_devno(fs)), root, point});
    }
    return mounts;
}

}  // namespace rkPlatformMounts
