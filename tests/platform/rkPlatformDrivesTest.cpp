#include "platform/rkPlatformDrives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>

#include "platform/rkPlatformPath.h"

namespace drives = rkPlatformDrives;
using drives::DriveRoot;
using drives::DriveType;

namespace rkPlatformDrives {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// DriveRoot; in the unnamed namespace below it would be ignored and failed comparisons would print
// raw bytes.
void PrintTo(const DriveRoot& drive, std::ostream* out)
{
    *out << '"' << drive.root << "\" " << (drive.type == DriveType::fixed ? "fixed" : "remote");
}
}  // namespace rkPlatformDrives

namespace {

#if !defined(_WIN32)  // the mount table is how Linux names its drives
// One line of /proc/self/mountinfo; optional holds the tagged fields some mounts carry.
std::string mountLine(const std::string& mountPoint, const std::string& type, const std::string& source,
                      const std::string& optional = "")
{
    // mountLine("/data", "ext4", "/dev/sda1") gives "36 1 8:1 / /data rw,relatime - ext4 /dev/sda1
    // rw". The tagged fields vary in number, so the lone "-" is what marks where the type and
    // source begin. The mount point goes in unescaped: a caller that wants a space writes \040
    // itself.
    return "36 1 8:1 / " + mountPoint + " rw,relatime " + (optional.empty() ? "" : optional + " ") + "- " + type + " " +
           source + " rw\n";
}

// Takes the place of asking the system whether a device is removable.
bool isUsbStick(const std::string& device)
{
    // In the table below only the /media/usb entry has this source, so every other entry is judged
    // as not removable.
    return device == "/dev/sdb1";
}
#endif

// Puts the machine's catalogue back however the test ends.
class rkCatalogueRestorer {
public:
    rkCatalogueRestorer() = default;
    // Runs also when a failed ASSERT leaves the test early, which a plain call at the end of the
    // test would not.
    ~rkCatalogueRestorer() { drives::setCatalogue({}); }
    // A copy would reset the catalogue at its own end, while the original is still meant to guard
    // it.
    rkCatalogueRestorer(const rkCatalogueRestorer&) = delete;
    rkCatalogueRestorer& operator=(const rkCatalogueRestorer&) = delete;
};

}  // namespace

#if !defined(_WIN32)
TEST(rkPlatformDrives, MountTableEntriesOfferedOrLeftOut)
{
    // One byte short of the limit, leaving room for the separator the parser appends. With a limit
    // of 10 this would be "/" and eight letters, 9 bytes, and the root exactly 10; the case that
    // adds "b" then comes to 11 and is left out.
    const std::string longest = "/" + std::string(drives::kMaxRootLength - 2, 'a');
    struct Case {
        const char* why;
        // A whole table, which may hold several lines; their order matters where one mount point
        // occurs twice.
        std::string text;
        std::vector<DriveRoot> expected;
    };
    // Where a mount point repeats, the last line decides: tmpfs over /video leaves nothing to
    // offer, though the ext4 line alone would be. In the escaped case the table reads \0401\134x:
    // an escape is exactly three octal digits, so \040 is a space, the 1 after it is an ordinary
    // character, and \134 is a backslash.
    const Case cases[] = {
        {"a local disk", mountLine("/data", "ext4", "/dev/sda1"), {{"/data/", DriveType::fixed}}},
        {"the system root keeps its one separator", mountLine("/", "xfs", "/dev/nvme0n1p2"), {{"/", DriveType::fixed}}},
        {"a container's root", mountLine("/", "overlay", "overlay"), {{"/", DriveType::fixed}}},
        {"RAM", mountLine("/run", "tmpfs", "tmpfs") + mountLine("/ram", "ramfs", "ramfs"), {}},
        {"pseudo file systems",
         mountLine("/proc", "proc", "proc") + mountLine("/sys", "sysfs", "sysfs") +
             mountLine("/dev", "devtmpfs", "devtmpfs"),
         {}},
        {"an NFS share", mountLine("/mnt/nas", "nfs4", "nas:/export"), {{"/mnt/nas/", DriveType::remote}}},
        {"an SMB share", mountLine("/mnt/win", "cifs", "//server/video"), {{"/mnt/win/", DriveType::remote}}},
        {"a host folder in a virtual machine", mountLine("/mnt/c", "9p", "drvfs"), {{"/mnt/c/", DriveType::remote}}},
        {"a removable USB stick", mountLine("/media/usb", "vfat", "/dev/sdb1"), {}},
        {"a mount point seen twice",
         mountLine("/srv", "ext4", "/dev/sda3") + mountLine("/srv", "ext4", "/dev/sda3"),
         {{"/srv/", DriveType::fixed}}},
        {"a disk hidden by RAM mounted over it",
         mountLine("/video", "ext4", "/dev/sda4") + mountLine("/video", "tmpfs", "tmpfs"),
         {}},
        {"escaped space and backslash",
         mountLine("/mnt/video\\0401\\134x", "ext4", "/dev/sda5"),
         {{"/mnt/video 1\\x/", DriveType::fixed}}},
        {"tagged fields before the separator",
         mountLine("/shared", "btrfs", "/dev/sdc", "shared:1 master:2"),
         {{"/shared/", DriveType::fixed}}},
        {"a root that just fits", mountLine(longest, "ext4", "/dev/sda6"), {{longest + "/", DriveType::fixed}}},
        {"a root one byte too long", mountLine(longest + "b", "ext4", "/dev/sda7"), {}},
        {"a line without the separator", "36 1 8:1 / /broken rw ext4 /dev/sda1 rw\n", {}},
        {"an empty table", "", {}},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the text in why
    // tells which one failed.
    for (const Case& c : cases) EXPECT_EQ(drives::parseMountInfo(c.text, isUsbStick), c.expected) << c.why;
}

TEST(rkPlatformDrives, RootsAreSortedWhateverTheMountOrder)
{
    const std::string text = mountLine("/srv", "ext4", "/dev/sda3") + mountLine("/mnt/nas", "nfs", "nas:/export") +
                             mountLine("/", "ext4", "/dev/sda1") + mountLine("/mnt/nas\\0402", "nfs", "nas:/other") +
                             mountLine("/data", "xfs", "/dev/sda2");
    // The order is that of the finished roots, separator included. A space sorts before "/", so
    // "/mnt/nas 2/" precedes "/mnt/nas/"; sorting the bare mount points would put "/mnt/nas"
    // first.
    const std::vector<DriveRoot> expected = {{"/", DriveType::fixed},
                                             {"/data/", DriveType::fixed},
                                             {"/mnt/nas 2/", DriveType::remote},
                                             {"/mnt/nas/", DriveType::remote},
                                             {"/srv/", DriveType::fixed}};
    EXPECT_EQ(drives::parseMountInfo(text, isUsbStick), expected);
}

#endif

// Windows names its drives by letters: only fixed and network drives are offered, in letter order,
// each as a root with the backslash, and bits beyond Z name no drive.
TEST(rkPlatformDrives, DriveLettersOfferFixedAndNetworkDrivesOnly)
{
    // Stands in for the system's drive type query; an empty optional means the drive is not to be
    // offered.
    const auto typeOf = [](const std::string& root) -> std::optional<DriveType> {
        if (root == "C:\\" || root == "Z:\\") return DriveType::fixed;
        if (root == "N:\\") return DriveType::remote;
        return std::nullopt;  // A: a floppy, E: a USB stick, R: a RAM disk
    };
    // Bit 0 is A, so C is 4 and Z is 1 << 25. Bits 26 and 31 in the mask are therefore past the
    // last letter.
    const auto bit = [](char letter) { return 1u << (letter - 'A'); };
    const std::uint32_t mask =
        bit('A') | bit('C') | bit('E') | bit('N') | bit('R') | bit('Z') | (1u << 26) | (1u << 31);
    const std::vector<DriveRoot> expected{
        {"C:\\", DriveType::fixed}, {"N:\\", DriveType::remote}, {"Z:\\", DriveType::fixed}};
    EXPECT_EQ(drives::rootsFromLetters(mask, typeOf), expected);
    EXPECT_TRUE(drives::rootsFromLetters(0, typeOf).empty());
    // With all 32 bits set the list is still empty, because a set bit alone offers nothing without
    // a type.
    EXPECT_TRUE(drives::rootsFromLetters(~0u, [](const std::string&) { return std::optional<DriveType>(); }).empty());
}

TEST(rkPlatformDrives, ASubstituteCatalogueStandsInUntilItIsTakenBack)
{
    // Declared before anything is substituted, so the machine's catalogue returns whichever line
    // ends the test.
    const rkCatalogueRestorer restorer;
    const std::vector<DriveRoot> machine = drives::driveRoots();
    const std::vector<DriveRoot> substitute = {{"/video1/", DriveType::fixed}, {"/video2/", DriveType::remote}};

    // The lambda owns a copy of the list, so the catalogue does not refer to a local of this test.
    drives::setCatalogue([substitute] { return substitute; });
    EXPECT_EQ(drives::driveRoots(), substitute);
    drives::setCatalogue({});
    // Compares with the list read before the substitution, so the test relies on no drive coming
    // or going in between.
    EXPECT_EQ(drives::driveRoots(), machine);
}

TEST(rkPlatformDrives, TheMachineOffersFoldersEndingWithTheSeparatorInOrder)
{
    const std::vector<DriveRoot> roots = drives::driveRoots();
    // An empty list would pass the loop and both checks after it without testing anything.
    ASSERT_FALSE(roots.empty()) << "the disk this test runs from is not offered";
    for (const DriveRoot& drive : roots) {
        EXPECT_EQ(drive.root.back(), rkPlatformPath::kSeparator) << drive.root;
        EXPECT_LE(drive.root.size(), drives::kMaxRootLength) << drive.root;
        EXPECT_TRUE(std::filesystem::is_directory(drive.root)) << drive.root;
    }
    EXPECT_TRUE(std::is_sorted(roots.begin(), roots.end(),
                               [](const DriveRoot& a, const DriveRoot& b) { return a.root < b.root; }));
    // is_sorted accepts equal neighbours, so duplicates need this check of their own; in a sorted
    // list equal roots are adjacent.
    EXPECT_EQ(std::adjacent_find(roots.begin(), roots.end(),
                                 [](const DriveRoot& a, const DriveRoot& b) { return a.root == b.root; }),
              roots.end());
}
