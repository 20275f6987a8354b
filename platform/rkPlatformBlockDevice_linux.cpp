#include "platform/rkPlatformBlockDevice.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace rkPlatformBlockDevice {
namespace {

// The kernel's name of the device: the last part of the path with links resolved, as
// /dev/mapper/vg-data resolves to /dev/dm-0.
std::string kernelName(const std::string& device)
{
    std::error_code error;
    const fs::path resolved = fs::canonical(device, error);
    return (error ? fs::path(device) : resolved).filename().string();
}

void addDisks(const fs::path& classBlock, const std::string& name, std::vector<std::string>& disks, int depth)
{
    std::error_code error;
    const fs::path entry = classBlock / name;
    if (name.empty() || depth > 8 || !fs::exists(entry, error)) return;
    // A partition's own folder lies inside its disk's.
    if (fs::exists(entry / "partition", error)) {
        const fs::path real = fs::canonical(entry, error);
        if (!error) addDisks(classBlock, real.parent_path().filename().string(), disks, depth + 1);
        return;
    }
    // A device built on others (device-mapper, RAID) names them as its slaves.
    bool built = false;
    for (const auto& slave : fs::directory_iterator(entry / "slaves", error)) {
        built = true;
        addDisks(classBlock, slave.path().filename().string(), disks, depth + 1);
    }
    if (built) return;
    const std::string disk = "/dev/" + name;
    if (std::find(disks.begin(), disks.end(), disk) == disks.end()) disks.push_back(disk);
}

}  // namespace

std::vector<std::string> disksOf(const std::string& device, const std::string& sysfs)
{
    std::vector<std::string> disks;
    if (device.rfind("/dev/", 0) != 0) return disks;
    addDisks(fs::path(sysfs) / "class" / "block", kernelName(device), disks, 0);
    return disks;
}

}  // namespace rkPlatformBlockDevice
