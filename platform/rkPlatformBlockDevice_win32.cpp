#include "platform/rkPlatformBlockDevice.h"

namespace rkPlatformBlockDevice {

// smartctl on Windows names disks its own way (/dev/sda for PhysicalDrive0); until a volume is
// mapped to its physical drives there, no disk is named and the health stays unknown.
std::vector<std::string> disksOf(const std::string&, const std::string&)
{
    return {};
}

}  // namespace rkPlatformBlockDevice
