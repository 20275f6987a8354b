#include "platform/rkPlatformFileSystem.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/rkPlatformFolder.h"

namespace rkPlatformFileSystem {

bool pathExists(const std::string& path)
{
    std::string copy = path;
    if (copy.size() > 1 && copy.back() == '/') copy.pop_back();
    struct stat st;
    return !copy.empty() && ::lstat(copy.c_str(), &st) == 0;
}

bool canonicalPath(const std::string& path, std::string& canonical)
{
    char* resolved = path.empty() ? nullptr : ::realpath(path.c_str(), nullptr);
    if (!resolved) return false;
    canonical = resolved;
    std::free(resolved);
    return true;
}

bool freeBytesAvailable(const std::string& path, std::uint64_t& bytes)
{
    struct statvfs vfs;
    if (path.empty() || ::statvfs(path.c_str(), &vfs) != 0) return false;
    bytes = static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
    return true;
}

bool identity(const std::string& path, Identity& id)
{
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

bool identity(const rkPlatformFolder& folder, Identity& id)
{
    struct stat st;
    if (!folder.isOpen() || ::fstat(static_cast<int>(folder.handle()), &st) != 0) return false;
    id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

bool identity(std::FILE* stream, Identity& id)
{
    struct stat st;
    if (!stream || ::fstat(::fileno(stream), &st) != 0) return false;
    id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

}  // namespace rkPlatformFileSystem
