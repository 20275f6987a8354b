/*
 * Finds the volume of a path by taking it from the path's full identity.
 */
#include "platform/rkPlatformFileSystem.h"

namespace rkPlatformFileSystem {

bool deviceId(const std::string& path, std::uint64_t& id)
{
    Identity found;
    if (!identity(path, found)) return false;
    id = found.volume;
    return true;
}

}  // namespace rkPlatformFileSystem
