#include "platform/rkPlatformVolume.h"

#include <libmount/libmount.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace rkPlatformVolume {
namespace {

struct TableRelease {
    void operator()(libmnt_table* table) const { mnt_unref_table(table); }
};
using Table = std::unique_ptr<libmnt_table, TableRelease>;

struct StreamClose {
    void operator()(FILE* stream) const { std::fclose(stream); }
};

std::string orEmpty(const char* text)
{
    return text ? std::string(text) : std::string();
}

// The mount a folder is reached through is the last one made on the longest mount point above it:
// a later mount on the same point hides the earlier ones.
Volume volumeIn(libmnt_table* table, const std::string& canonicalFolder)
{
    Volume volume;
    libmnt_fs* fs = mnt_table_find_mountpoint(table, canonicalFolder.c_str(), MNT_ITER_BACKWARD);
    if (!fs) return volume;
    if (const char* type = mnt_fs_get_fstype(fs); type && *type) volume.fileSystem = type;
    volume.device = orEmpty(mnt_fs_get_source(fs));
    // The mount's own options and those of its file system, merged as mount(8) shows them.
    volume.mountOptions = orEmpty(mnt_fs_get_options(fs));
    volume.mountPoint = orEmpty(mnt_fs_get_target(fs));
    return volume;
}

}  // namespace

Volume volumeInMountInfo(const std::string& mountInfo, const std::string& canonicalFolder)
{
    Table table(mnt_new_table());
    if (!table || mountInfo.empty()) return {};
    // libmount reads a table from a stream only; this one lies in memory.
    std::string buffer = mountInfo;
    std::unique_ptr<FILE, StreamClose> stream(::fmemopen(buffer.data(), buffer.size(), "r"));
    if (!stream || mnt_table_parse_stream(table.get(), stream.get(), "mountinfo") != 0) return {};
    return volumeIn(table.get(), canonicalFolder);
}

Volume volumeOf(const std::string& folder)
{
    char resolved[PATH_MAX];
    if (!::realpath(folder.c_str(), resolved)) return {};
    Table table(mnt_new_table_from_file("/proc/self/mountinfo"));
    if (!table) return {};
    return volumeIn(table.get(), resolved);
}

std::string pathInFileSystem(const std::string& canonicalFolder)
{
    Table table(mnt_new_table_from_file("/proc/self/mountinfo"));
    libmnt_fs* fs =
        table ? mnt_table_find_mountpoint(table.get(), canonicalFolder.c_str(), MNT_ITER_BACKWARD) : nullptr;
    if (!fs) return {};
    // The mount point shows the mount's root folder; the rest of the path lies below it.
    const std::string point = orEmpty(mnt_fs_get_target(fs));
    const std::string root = orEmpty(mnt_fs_get_root(fs));
    if (point.empty() || root.empty() || canonicalFolder.rfind(point, 0) != 0) return {};
    const std::string rest = point == "/" ? canonicalFolder : canonicalFolder.substr(point.size());
    if (!rest.empty() && rest.front() != '/') return {};
    const std::string inside = (root == "/" ? std::string() : root) + rest;
    return inside.empty() ? "/" : inside;
}

}  // namespace rkPlatformVolume
