#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "platform/rkPlatformBlockDevice.h"
#include "platform/rkPlatformVolume.h"
#include "support/rkTestFolder.h"

// Only a local volume lies on physical drives; a share, a drive letter or a volume that does not
// exist names none.
TEST(rkPlatformBlockDevice, OnlyALocalVolumeNamesDisks)
{
    for (const char* device :
         {"", "C:\\", "\\\\server\\share", "/dev/sda1", "\\\\?\\Volume{00000000-0000-0000-0000-000000000000}\\"})
        EXPECT_TRUE(rkPlatformBlockDevice::disksOf(device).empty()) << device;
}

// The volume of a temporary folder: each physical drive once, as smartctl names it ("/dev/pdN"),
// in order. A system that does not describe its volumes (Wine) names none.
TEST(rkPlatformBlockDevice, AVolumeGivesEachOfItsDrivesOnceInSmartctlsNames)
{
    rkTestFolder folder;
    const rkPlatformVolume::Volume volume = rkPlatformVolume::volumeOf(folder.path().string());
    ASSERT_FALSE(volume.device.empty());
    const std::vector<std::string> disks = rkPlatformBlockDevice::disksOf(volume.device);
    const std::regex name(R"(/dev/pd[0-9]+)");
    for (const auto& disk : disks) EXPECT_TRUE(std::regex_match(disk, name)) << disk;
    std::vector<std::string> unique = disks;
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    EXPECT_EQ(unique, disks);
}
