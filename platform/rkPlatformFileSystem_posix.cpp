/*
 * Answers path questions through POSIX calls and copies files through the file layer. The queries
 * return false on an empty path or a failed call and set their result only on success. The copy by
 * paths opens both parent folders and passes them to the copy by folders, which turns exceptions
 * into false.
 */
#include "platform/rkPlatformFileSystem.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformWriteBehind.h"

namespace rkPlatformFileSystem {

bool pathExists(const std::string& path)
{
    std::string copy = path;
    // With the separator left on, lstat would follow a link to a folder instead of looking at the
    // link itself. The size check keeps "/" whole.
    if (copy.size() > 1 && copy.back() == '/') copy.pop_back();
    struct stat st;
    return !copy.empty() && ::lstat(copy.c_str(), &st) == 0;
}

bool canonicalPath(const std::string& path, std::string& canonical)
{
    // Given no buffer, realpath allocates the result, which has to be freed here.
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
    // f_bavail counts blocks of f_frsize bytes: 1000 blocks of 4096 are 4,096,000 bytes. Widening
    // both first keeps the product in 64 bits.
    bytes = static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
    return true;
}

bool deviceId(const std::string& path, std::uint64_t& id)
{
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    id = static_cast<std::uint64_t>(st.st_dev);
    return true;
}

bool copyFile(const rkPlatformFolder& sourceFolder, const std::string& sourceName,
              const rkPlatformFolder& destinationFolder, const std::string& destinationName,
              const std::atomic<bool>* stop)
{
    constexpr std::size_t kChunk = 1 << 20;
    try {
        rkPlatformFile in;
        rkPlatformFile out;
        if (!in.open(sourceFolder, sourceName, rkPlatformFile::Mode::openForRead)) return false;
        if (!out.open(destinationFolder, destinationName, rkPlatformFile::Mode::createForWrite)) return false;
        std::vector<char> buffer(kChunk);
        rkPlatformWriteBehind writeBehind;
        for (;;) {
            if (stop && stop->load(std::memory_order_relaxed)) return false;
            const std::size_t got = in.read(buffer.data(), buffer.size());
            if (got > 0) out.write(buffer.data(), got);
            writeBehind.wrote(out, got);
            if (got < buffer.size()) break;
        }
        writeBehind.finish(out);
        // Closed by hand because close throws on failure, so that a late error still turns the
        // result into false.
        out.close();
        return true;
    } catch (...) {
        return false;
    }
}

bool copyFile(const std::string& source, const std::string& destination, const std::atomic<bool>* stop)
{
    rkPlatformFolder sourceFolder, destinationFolder;
    std::string sourceName, destinationName;
    return sourceFolder.openParent(source, sourceName) && destinationFolder.openParent(destination, destinationName) &&
           copyFile(sourceFolder, sourceName, destinationFolder, destinationName, stop);
}

}  // namespace rkPlatformFileSystem
