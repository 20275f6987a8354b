/*
 * Checks how a folder is matched to the mount it lies on, and which type, source, options and
 * mount point are reported for it. The matching is tested on mount tables written as text, so the
 * cases need no root and no real mounts. The same questions are then put to the live system, for a
 * temporary folder and for a small file system mounted for the test. The host name is compared
 * with the kernel's own at the end.
 */
#include "platform/rkPlatformVolume.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/rkPlatformHost.h"
#include "support/rkTestFolder.h"
#include "support/rkTestMount.h"

namespace fs = std::filesystem;
using rkPlatformVolume::Volume;

namespace {

// One line of /proc/self/mountinfo; the mount point as the kernel writes it.
std::string mountLine(int id, const std::string& mountPoint, const std::string& type, const std::string& source,
                      const std::string& mountOptions, const std::string& superOptions)
{
    // For the system root below this gives "20 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1
    // rw,errors=remount-ro". The lone dash ends the optional fields, and the type, source and file
    // system options follow it.
    return std::to_string(id) + " 1 8:1 / " + mountPoint + " " + mountOptions + " shared:1 - " + type + " " + source +
           " " + superOptions + "\n";
}

}  // namespace

TEST(rkPlatformVolume, TheFolderIsOnTheLastMountOfTheLongestMountPointAboveIt)
{
    rkTestFolder top;
    // Space, tab and backslash in a mount point reach the table as octal escapes.
    const fs::path odd = top.path() / "cam 1\tb\\c";
    // One level under the mount point, so a lookup that only knew exact matches would fail.
    const fs::path below = odd / "day";
    fs::create_directories(below);
    const std::string topPoint = top.path().string();
    // Each escape is exactly three octal digits: in \0401 the space is \040 and the 1 belongs to
    // the name. A decoder that read on through all the digits would get this wrong.
    const std::string oddPoint = topPoint + "/cam\\0401\\011b\\134c";
    struct Case {
        const char* why;
        std::string table;
        fs::path folder;
        Volume expected;
    };
    // The expected options are the mount's own followed by those of the file system, each named
    // once: "rw,relatime" and "rw,errors=remount-ro" become "rw,relatime,errors=remount-ro".
    const std::string root = mountLine(20, "/", "ext4", "/dev/sda1", "rw,relatime", "rw,errors=remount-ro");
    // In the case of a mount beside the folder, ".../cam" is a prefix of ".../cam 1" as text but
    // not as a path, so a match must end at a slash and the root wins.
    const Case cases[] = {
        {"only the system root", root, below, {"ext4", "/dev/sda1", "rw,relatime,errors=remount-ro", "/"}},
        {"a mount nearer the folder wins",
         root + mountLine(30, oddPoint, "xfs", "/dev/sdb1", "rw,noatime", "rw,attr2"),
         below,
         {"xfs", "/dev/sdb1", "rw,noatime,attr2", odd.string()}},
        {"a later mount on the same point hides the earlier",
         root + mountLine(30, oddPoint, "xfs", "/dev/sdb1", "rw,noatime", "rw") +
             mountLine(31, oddPoint, "nfs4", "nas:/video", "ro,nosuid", "ro,vers=4.2"),
         below,
         {"nfs4", "nas:/video", "ro,nosuid,vers=4.2", odd.string()}},
        {"a mount beside the folder is not its own",
         root + mountLine(30, topPoint + "/cam", "xfs", "/dev/sdb1", "rw", "rw"),
         below,
         {"ext4", "/dev/sda1", "rw,relatime,errors=remount-ro", "/"}},
        {"an empty table tells nothing", "", below, {}},
    };
    for (const Case& c : cases) {
        const Volume volume = rkPlatformVolume::volumeInMountInfo(c.table, c.folder.string());
        EXPECT_EQ(volume.fileSystem, c.expected.fileSystem) << c.why;
        EXPECT_EQ(volume.device, c.expected.device) << c.why;
        EXPECT_EQ(volume.mountOptions, c.expected.mountOptions) << c.why;
        EXPECT_EQ(volume.mountPoint, c.expected.mountPoint) << c.why;
    }
}

TEST(rkPlatformVolume, AFolderOfThisMachineIsOnAKnownMountAboveIt)
{
    rkTestFolder folder;
    const Volume volume = rkPlatformVolume::volumeOf(folder.path().string());
    EXPECT_NE(volume.fileSystem, "unknown");
    EXPECT_FALSE(volume.mountOptions.empty());
    const std::string canonical = fs::canonical(folder.path()).string();
    // rfind from position 0 asks whether the path begins with the mount point. The canonical path
    // is used since mount points are listed with links resolved, while the temporary folder may be
    // reached through one.
    EXPECT_EQ(canonical.rfind(volume.mountPoint, 0), 0u) << volume.mountPoint << " is not above " << canonical;

    // A folder that does not exist gets "unknown" as its type and no device or options, not those
    // of the mount its parent is on.
    const Volume missing = rkPlatformVolume::volumeOf((folder.path() / "missing").string());
    EXPECT_EQ(missing.fileSystem, "unknown");
    EXPECT_EQ(missing.device, "");
    EXPECT_EQ(missing.mountOptions, "");
}

TEST(rkPlatformVolume, AMountedFileSystemShowsItsOwnTypeSourceAndOptions)
{
    rkTestMount drive("size=2m,mode=0750");
    if (!drive.available()) GTEST_SKIP() << "needs root to mount a small file system";
    fs::create_directory(drive.root() + "day");
    const Volume volume = rkPlatformVolume::volumeOf(drive.root() + "day");
    EXPECT_EQ(volume.fileSystem, "tmpfs");
    EXPECT_EQ(volume.device, "korvel-test");
    // The kernel writes options in its own form: 2m becomes 2048k, as 2 * 1024 = 2048, and mode
    // 0750 loses its leading zero.
    EXPECT_NE(volume.mountOptions.find("size=2048k"), std::string::npos) << volume.mountOptions;
    EXPECT_NE(volume.mountOptions.find("mode=750"), std::string::npos) << volume.mountOptions;
    // The question was about "day", but the answer names the mount above it. canonical drops the
    // closing slash that root() carries, so one is added to both sides.
    EXPECT_EQ(volume.mountPoint + "/", fs::canonical(drive.root()).string() + "/");
}

TEST(rkPlatformHost, TheHostNameIsTheKernelsNodeName)
{
    // This file holds the node name that uname reports; getline leaves off the newline.
    std::ifstream kernel("/proc/sys/kernel/hostname");
    std::string expected;
    std::getline(kernel, expected);
    ASSERT_FALSE(expected.empty()) << "the kernel has no host name to compare with";
    EXPECT_EQ(rkPlatformHost::hostName(), expected);
}
