#pragma once

#include <string>

// What the operating system knows of the volume a folder lies on, so that a report can say what
// kind of disk carried the test. A field the platform cannot tell keeps its value below.
namespace rkPlatformVolume {

struct Volume {
    std::string fileSystem = "unknown";  // ext4, xfs, nfs4, NTFS, ...
    std::string device;                  // /dev/sdb1, server:/export, \\server\share
    std::string mountOptions;            // rw,relatime,errors=remount-ro
    std::string mountPoint;              // where the volume is reached: /mnt/video1
};

// The volume holding the folder; a folder that does not exist tells nothing.
Volume volumeOf(const std::string& folder);

// Where a folder (an absolute path without links) lies inside its file system, whichever mount
// shows it: "/video" for /mnt/alias/video when /mnt/alias is a bind mount of the volume's folder
// "/". Empty where the platform does not tell (Windows, which has no bind mounts).
std::string pathInFileSystem(const std::string& canonicalFolder);

// The same from a mount table in the format of /proc/self/mountinfo, for an existing folder given
// as an absolute path without links. Exposed so that the choice can be tested without the
// machine's own mounts.
Volume volumeInMountInfo(const std::string& mountInfo, const std::string& canonicalFolder);

}  // namespace rkPlatformVolume
