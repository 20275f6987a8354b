#pragma once

#include <string>
#include <vector>

// The whole disks under a mounted device, for a tool that asks disks, not partitions, about their
// health: a partition gives its disk, a device-mapper or RAID device each disk under its members.
namespace rkPlatformBlockDevice {

// "/dev/sdb1" -> {"/dev/sdb"}; "/dev/md0" -> {"/dev/sda", "/dev/sdb"}; a device the system does
// not list as a block device (a network share, a FUSE mount) gives none. `sysfs` is where the
// system's block-device tree lies (Linux: /sys). On Windows a local volume ("\\?\Volume{...}\")
// gives its physical drives as smartctl names them ("/dev/pd0"), and `sysfs` is not read.
std::vector<std::string> disksOf(const std::string& device, const std::string& sysfs = "/sys");

}  // namespace rkPlatformBlockDevice
