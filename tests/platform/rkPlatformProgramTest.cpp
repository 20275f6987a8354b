/*
 * Covers running a program under a time limit and tracing a block device back to the disks under
 * it. A run returns how the program ended, its exit code and what it printed, and those are
 * checked together. The disk lookup takes the sysfs root as an argument, so a made-up tree can
 * take the kernel's place; the loop device test leaves it out and uses the real system.
 */
#include "platform/rkPlatformProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/rkPlatformBlockDevice.h"
#include "support/rkTestFolder.h"
#include "support/rkTestFrozenDrive.h"
#include "support/rkTestLink.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each argument reaches the program as it is: nothing is read as shell syntax.
TEST(rkPlatformProgram, ArgumentsReachTheProgramUntouched)
{
    rkTestFolder folder;
    const std::string marker = (folder.path() / "made").string();
    // printf repeats its "%s|" format until the arguments are used up, so a bar closes each one
    // and the output shows where one argument ends and the next begins.
    const auto output =
        rkPlatformProgram::run({"printf", "%s|", "a b", "$(touch " + marker + ")", "; rm -rf x", "'\"\\"}, 10s);
    ASSERT_EQ(output.ran, rkPlatformProgram::Ran::exited);
    EXPECT_EQ(output.exitCode, 0);
    EXPECT_EQ(output.out, "a b|$(touch " + marker + ")|; rm -rf x|'\"\\|");
    // The marker would exist if a shell had carried out the touch inside the second argument.
    EXPECT_FALSE(fs::exists(marker));
}

TEST(rkPlatformProgram, AMissingProgramAndOneThatRunsTooLongAreToldApart)
{
    EXPECT_EQ(rkPlatformProgram::run({"korvel-no-such-program"}, 10s).ran, rkPlatformProgram::Ran::notFound);
    // exec lets sleep take over the shell's process, so ending that one process leaves no child
    // holding the output open. The 300ms limit cuts off a 30 second sleep, and what was printed
    // before it must still be returned.
    const auto slow = rkPlatformProgram::run({"sh", "-c", "echo started; exec sleep 30"}, 300ms);
    EXPECT_EQ(slow.ran, rkPlatformProgram::Ran::timedOut);
    EXPECT_EQ(slow.out, "started\n");
    const auto failed = rkPlatformProgram::run({"sh", "-c", "echo out; exit 3"}, 10s);
    EXPECT_EQ(failed.ran, rkPlatformProgram::Ran::exited);
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_EQ(failed.out, "out\n");
}

// A block-device tree as the kernel lays it out: partitions inside their disk's folder, RAID and
// device-mapper devices naming their members as slaves.
TEST(rkPlatformBlockDevice, PartitionsAndBuiltDevicesResolveToTheirDisks)
{
    if (!linksCanBeMade()) GTEST_SKIP() << kNoLinks;
    rkTestFolder sysfs;
    const fs::path devices = sysfs.path() / "devices";
    const fs::path classBlock = sysfs.path() / "class" / "block";
    fs::create_directories(classBlock);
    for (const char* disk : {"sda", "sdb", "nvme0n1"}) {
        fs::create_directories(devices / disk);
        fs::create_directory_symlink(devices / disk, classBlock / disk);
    }
    for (const auto& [disk, partition] : {std::pair{"sda", "sda1"}, {"sdb", "sdb1"}, {"nvme0n1", "nvme0n1p2"}}) {
        fs::create_directories(devices / disk / partition);
        // In sysfs this file is what marks a folder as a partition; the disk folders above get
        // none.
        writeWholeFile(devices / disk / partition / "partition", "1\n");
        fs::create_directory_symlink(devices / disk / partition, classBlock / partition);
    }
    fs::create_directories(devices / "md0" / "slaves");
    fs::create_directory_symlink(devices / "md0", classBlock / "md0");
    // The members are partitions, not disks, so md0 needs two steps: to sda1 through slaves, then
    // to sda as the folder that holds sda1.
    fs::create_directory_symlink(devices / "sda" / "sda1", devices / "md0" / "slaves" / "sda1");
    fs::create_directory_symlink(devices / "sdb" / "sdb1", devices / "md0" / "slaves" / "sdb1");
    fs::create_directories(devices / "dm-0" / "slaves");
    fs::create_directory_symlink(devices / "dm-0", classBlock / "dm-0");
    // Stacks one built device on another, so the lookup must repeat: dm-0 leads to md0, that to
    // sda1 and sdb1, and those to sda and sdb.
    fs::create_directory_symlink(devices / "md0", devices / "dm-0" / "slaves" / "md0");

    const std::string root = sysfs.path().string();
    struct Case {
        const char* device;
        std::vector<std::string> disks;
    };
    // The NVMe case shows why the name alone is not enough: cutting the digits off nvme0n1p2
    // leaves nvme0n1p, which is no disk. A device absent from the tree, a network source and an
    // empty name give an empty list.
    const Case cases[] = {
        {"/dev/sda1", {"/dev/sda"}},
        {"/dev/nvme0n1p2", {"/dev/nvme0n1"}},
        {"/dev/sdb", {"/dev/sdb"}},
        {"/dev/md0", {"/dev/sda", "/dev/sdb"}},
        {"/dev/dm-0", {"/dev/sda", "/dev/sdb"}},
        {"/dev/sdz9", {}},
        {"server:/export", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> disks = rkPlatformBlockDevice::disksOf(c.device, root);
        // Sorted because the order in which a folder such as slaves is read is not fixed.
        std::sort(disks.begin(), disks.end());
        EXPECT_EQ(disks, c.disks) << c.device;
    }
}

// A loop device is a disk of its own.
TEST(rkPlatformBlockDevice, ALoopDeviceIsItsOwnDisk)
{
    rkTestFrozenDrive drive(64);
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    std::string device;
    for (const auto& entry : fs::directory_iterator("/sys/class/block")) {
        const std::string name = entry.path().filename().string();
        // backing_file is there only while a file is attached, which passes over idle loop
        // devices. If several are attached the last one found is used, and the expectation is the
        // same for any of them.
        if (name.rfind("loop", 0) == 0 && fs::exists(entry.path() / "loop" / "backing_file")) device = "/dev/" + name;
    }
    ASSERT_FALSE(device.empty());
    EXPECT_EQ(rkPlatformBlockDevice::disksOf(device), std::vector<std::string>{device});
}
