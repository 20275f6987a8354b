#include "drives/rkUtilsFileSystem.h"

#include <vector>

#include "platform/rkPlatformDebug.h"
#include "platform/rkPlatformFileSystem.h"
#include "platform/rkPlatformPath.h"

namespace {

namespace pfs = rkPlatformFileSystem;

// Paths of the tree are formed in buffers of 2048 characters; an entry whose path does not fit
// is left where it is, and so is every folder above it.
constexpr std::size_t kMaxPathLength = 2047;
// Shorter paths are refused so that a drive root (C:\ or /) is never taken for a tree.
constexpr std::size_t kMinPathLength = 7;

using Removal = bool (*)(const std::string&);

// Stands in for clearing the read-only attribute before a delete: on POSIX a removal is stopped
// by the mode of the folder that holds the entry, on Windows by the entry's own mark, so a failed
// removal makes both writable and tries once more. A failure of another kind fails again.
bool removeClearingReadOnly(const std::string& entry, const std::string& folder, Removal remove)
{
    if (remove(entry)) return true;
    pfs::makeWritable(entry);
    pfs::makeWritable(folder);
    return remove(entry);
}

// Empties and removes one folder. holder is the folder containing it when that lies inside the
// tree; for the root it is empty, so that nothing outside the tree ever changes its mode.
void removeTree(const std::string& folder, const std::string& holder, const std::string& guard)
{
    std::vector<pfs::Entry> entries;
    // A folder that cannot be listed (a link among them: the listing never follows one) keeps
    // its entries; only the attempt to remove it below remains.
    pfs::listDirectory(folder, entries);
    for (const pfs::Entry& entry : entries) {
        const std::string full = folder + RK_PATH_SEP + entry.name;
        if (full.size() > kMaxPathLength) continue;
        if (entry.kind == pfs::EntryKind::directory) {
            // The guard holds for every folder entered, not only for the one the caller named.
            if (full.find(guard) != std::string::npos) removeTree(full, folder, guard);
        } else if (!removeClearingReadOnly(full, folder, pfs::removeFile)) {
            // The entry may have turned into a folder since the listing.
            pfs::removeDirectory(full);
        }
    }
    if (holder.empty())
        pfs::removeDirectory(folder);
    else
        removeClearingReadOnly(folder, holder, pfs::removeDirectory);
}

}  // namespace

bool rkUtilsFileSystem::pathExists(const std::string& path)
{
    return rkPlatformFileSystem::pathExists(path);
}

bool rkUtilsFileSystem::deleteADirectory(const std::string& path, const std::string& guard)
{
    if (path.size() < kMinPathLength || guard.empty() || path.find(guard) == std::string::npos)
        return false;
    try {
        std::string folder = path;
        if (rkPlatformPath::isSeparator(folder.back())) folder.pop_back();
        if (!pathExists(folder)) return true;
        removeTree(folder, std::string(), guard);
        return true;
    } catch (...) {
        return false;
    }
}

bool rkUtilsFileSystem::deleteAFile(const std::string& path)
{
    try {
        if (!pathExists(path)) return true;
        // A read-only mark stops the delete on Windows; on POSIX only the folder's mode matters,
        // and that belongs to whoever made the folder, so it is left as it is.
        pfs::makeWritable(path);
        return pfs::removeFile(path);
    } catch (...) {
        rkPlatformDebug::output("rkUtilsFileSystem::deleteAFile\n");
        return false;
    }
}
