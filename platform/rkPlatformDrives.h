#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The drives a test may use: fixed and network drives, each named by its root. On Windows these
// are drive letters; on Linux the mount points of local disks and of network shares.
namespace rkPlatformDrives {

enum class DriveType { fixed, remote };

struct DriveRoot {
    std::string root;
    DriveType type;

    bool operator==(const DriveRoot&) const = default;
};

// The drive configuration keeps a root in a field of this many bytes; longer roots are not offered.
inline constexpr std::size_t kMaxRootLength = 4095;

// The roots a drive list offers, each ending with the separator, sorted by root.
std::vector<DriveRoot> driveRoots();

// Lets tests stand in for the machine's drives; an empty function brings the real ones back.
void setCatalogue(std::function<std::vector<DriveRoot>()> catalogue);
// The machine's own drives, whatever a test stands in for them.
std::vector<DriveRoot> systemDriveRoots();

// The roots offered by a mount table in the format of /proc/self/mountinfo; isRemovable tells for
// a mount's source (such as /dev/sdb1) whether it lies on a removable disk. Exposed so that the
// choice can be tested without the machine's own mounts.
std::vector<DriveRoot> parseMountInfo(const std::string& text,
                                      const std::function<bool(const std::string& device)>& isRemovable);

// The roots offered by drive letters (Windows): bit n of mask is the letter 'A' + n, typeOf tells
// what a root such as "C:\\" is (nothing: not offered). Exposed, like parseMountInfo, so that the
// choice can be tested without the machine's own drives.
std::vector<DriveRoot> rootsFromLetters(std::uint32_t mask,
                                        const std::function<std::optional<DriveType>(const std::string& root)>& typeOf);

}  // namespace rkPlatformDrives
