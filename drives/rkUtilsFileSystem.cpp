#include "drives/rkUtilsFileSystem.h"

#include "platform/rkPlatformFileSystem.h"

bool rkUtilsFileSystem::pathExists(const std::string& path)
{
    return rkPlatformFileSystem::pathExists(path);
}
