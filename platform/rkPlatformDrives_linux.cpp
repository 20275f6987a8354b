#include "platform/rkPlatformDrives.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/rkPlatformPath.h"

namespace rkPlatformDrives {
namespace {

// File systems that keep their data on a local block device. overlay (and fuse-overlayfs, its
// form in containers run without root) has no device of its own but is what a container's "/" is
// made of; counting it as fixed lets the tool test the disk under the container it runs in,
// often the only drive such a machine shows.
constexpr std::string_view kFixedTypes[] = {
    "ext2",   "ext3", "ext4",  "xfs",   "btrfs", "bcachefs", "f2fs",    "zfs",     "jfs",     "reiserfs",
    "nilfs2", "vfat", "msdos", "exfat", "ntfs",  "ntfs3",    "fuseblk", "hfsplus", "overlay", "fuse.fuse-overlayfs"};

// File systems whose data lies on another machine. 9p and virtiofs carry a host's folders into a
// virtual machine (the Windows drives of WSL among them): shares of another system, so remote.
constexpr std::string_view kRemoteTypes[] = {
    "nfs",        "nfs4", "cifs",   "smb3", "smbfs",   "ceph", "glusterfs", "fuse.glusterfs", "fuse.ceph-fuse",
    "fuse.sshfs", "afs",  "lustre", "9p",   "virtiofs"};

// mountinfo fields before the " - " that ends the optional ones: id, parent, device, root inside
// the file system, mount point, options.
constexpr std::size_t kMountPointField = 4;
constexpr std::size_t kFirstOptionalField = 6;

template <std::size_t N>
bool isOneOf(std::string_view type, const std::string_view (&types)[N])
{
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The kernel writes space, tab, newline and backslash in a mount point as \ooo.
std::string decodeMountPoint(std::string_view field)
{
    std::string decoded;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1]) && isOctalDigit(field[i + 2]) &&
            isOctalDigit(field[i + 3])) {
            decoded.push_back(
                static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
        } else {
            decoded.push_back(field[i]);
        }
    }
    return decoded;
}

std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start) fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

std::optional<DriveType> typeOf(std::string_view fileSystem, const std::string& source,
                                const std::function<bool(const std::string&)>& isRemovable)
{
    if (isOneOf(fileSystem, kRemoteTypes)) return DriveType::remote;
    if (isOneOf(fileSystem, kFixedTypes) && !isRemovable(source)) return DriveType::fixed;
    return std::nullopt;
}

std::optional<std::string> canonical(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    if (error) return std::nullopt;
    return resolved.string();
}

bool readsOne(const std::string& file)
{
    std::ifstream in(file);
    char flag = 0;
    in >> flag;
    return flag == '1';
}

bool isOnRemovableDisk(const std::string& device)
{
    if (device.rfind("/dev/", 0) != 0) return false;
    // /dev/mapper and /dev/disk/by-* names are links to the kernel's own device names.
    const std::optional<std::string> node = canonical(device);
    if (!node) return false;
    const std::string name = node->substr(node->rfind('/') + 1);
    std::optional<std::string> block = canonical("/sys/class/block/" + name);
    if (!block) return false;
    // A partition carries no flag of its own; its disk, one level up in sysfs, does.
    struct stat st;
    if (::stat((*block + "/partition").c_str(), &st) == 0) block = block->substr(0, block->rfind('/'));
    return readsOne(*block + "/removable");
}

bool isFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::vector<DriveRoot> parseMountInfo(const std::string& text,
                                      const std::function<bool(const std::string& device)>& isRemovable)
{
    // Keyed by root: a later mount on the same point hides the earlier one, so the last decides.
    std::map<std::string, std::optional<DriveType>> byRoot;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string_view> fields = splitFields(line);
        const auto dash = std::find(fields.begin() + std::min(fields.size(), kFirstOptionalField), fields.end(), "-");
        if (dash == fields.end() || fields.end() - dash < 3) continue;
        const std::string root = rkPlatformPath::asDriveRoot(decodeMountPoint(fields[kMountPointField]));
        byRoot[root] = typeOf(dash[1], std::string(dash[2]), isRemovable);
    }
    std::vector<DriveRoot> roots;
    for (const auto& [root, type] : byRoot)
        if (type && root.size() <= kMaxRootLength) roots.push_back({root, *type});
    return roots;
}

std::vector<DriveRoot> systemDriveRoots()
{
    std::ifstream in("/proc/self/mountinfo");
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<DriveRoot> roots = parseMountInfo(text.str(), isOnRemovableDisk);
    // Containers bind single files such as /etc/hosts from the host's disk; those are no drives.
    // Only local roots are looked at, since a look at a share whose server has gone can hang.
    std::erase_if(roots,
                  [](const DriveRoot& drive) { return drive.type == DriveType::fixed && !isFolder(drive.root); });
    return roots;
}

}  // namespace rkPlatformDrives
