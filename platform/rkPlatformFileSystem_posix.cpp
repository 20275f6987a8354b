#include "platform/rkPlatformFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/rkPlatformFile.h"

namespace rkPlatformFileSystem {

bool createDirectory(const std::string& path)
{
    return ::mkdir(path.c_str(), 0777) == 0;
}

bool pathExists(const std::string& path)
{
    std::string copy = path;
    if (copy.size() > 1 && (copy.back() == '/' || copy.back() == '\\')) copy.pop_back();
    struct stat st;
    return !copy.empty() && ::lstat(copy.c_str(), &st) == 0;
}

bool listDirectory(const std::string& path, std::vector<Entry>& entries)
{
    entries.clear();
    // O_NOFOLLOW: a link standing where a folder is expected is never entered. A trailing slash
    // would make the kernel resolve the link before O_NOFOLLOW is looked at, so none is passed on.
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* item = ::readdir(dir)) {
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
        unsigned char type = item->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        const EntryKind kind = type == DT_DIR   ? EntryKind::directory
                               : type == DT_LNK ? EntryKind::link
                                                : EntryKind::file;
        entries.push_back({item->d_name, kind});
    }
    ::closedir(dir);
    return true;
}

bool removeFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool removeDirectory(const std::string& path)
{
    return ::rmdir(path.c_str()) == 0;
}

bool makeWritable(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) return true;  // a link's own mode means nothing
    if (st.st_mode & S_IWUSR) return true;
    return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool freeBytesAvailable(const std::string& path, std::uint64_t& bytes)
{
    struct statvfs vfs;
    if (path.empty() || ::statvfs(path.c_str(), &vfs) != 0) return false;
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

bool copyFile(const std::string& source, const std::string& destination,
              const std::atomic<bool>* stop)
{
    constexpr std::size_t kChunk = 1 << 20;
    try {
        rkPlatformFile in;
        rkPlatformFile out;
        if (!in.open(source, rkPlatformFile::Mode::openForRead)) return false;
        if (!out.open(destination, rkPlatformFile::Mode::createForWrite)) return false;
        std::vector<char> buffer(kChunk);
        for (;;) {
            if (stop && stop->load(std::memory_order_relaxed)) return false;
            const std::size_t got = in.read(buffer.data(), buffer.size());
            if (got > 0) out.write(buffer.data(), got);
            if (got < buffer.size()) break;
        }
        out.close();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace rkPlatformFileSystem
