#include "drives/rkUtilsFileSystem.h"

#include <atomic>
#include <cerrno>
#include <vector>

#include "platform/rkPlatformDebug.h"
#include "platform/rkPlatformFileSystem.h"
#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformPath.h"
#include "platform/rkPlatformProgress.h"

namespace {

using Folder = rkPlatformFolder;
using Kind = rkPlatformFolder::EntryKind;

// An entry whose path does not fit the limit is left where it is, and so is every folder above it.
constexpr std::size_t kMaxPathLength = rkUtilsFileSystem::kMaxPathLength;
// Shorter paths are refused so that a drive root (C:\ or /) is never taken for a tree.
constexpr std::size_t kMinPathLength = 7;

std::atomic<rkUtilsFileSystem::WalkHook> walkHook{nullptr};

// A removal in a folder of the tree that its mode stops is tried once more after giving the
// folder's owner write and search rights. A file's own mode never stops its removal here, so no
// file's mode is ever changed (a hard link may share it with a file outside the tree).
template <typename Remove>
void removeInTree(const Folder& folder, bool folderInTree, Remove remove)
{
    if (remove()) return;
    if (folderInTree && (errno == EACCES || errno == EPERM) && folder.makeWritable()) remove();
}

// Empties and removes the folder `name` of holder. holderInTree is false for the top of the tree,
// whose holder (the drive root) must never change.
void removeTree(const Folder& holder, bool holderInTree, const std::string& name, const std::string& path,
                const std::string& guard)
{
    if (const auto hook = walkHook.load()) hook(path);
    Folder folder;
    if (!folder.openChild(holder, name, false)) {
        // Swapped for a link or a file since it was listed: remove that entry, never follow it.
        Folder::Entry now;
        if (holder.entry(name, now) && now.kind != Kind::directory && !now.foreignMount)
            removeInTree(holder, holderInTree, [&] { return holder.removeFile(name); });
        return;
    }
    std::vector<Folder::Entry> entries;
    folder.list(entries);
    for (const Folder::Entry& entry : entries) {
        // A removal of many entries is long but moves; one that does not is a drive that hangs.
        rkPlatformProgress::beat();
        const std::string full = path + RK_PATH_SEP + entry.name;
        if (full.size() > kMaxPathLength || entry.foreignMount) continue;
        if (entry.kind == Kind::directory) {
            // The guard holds for every folder entered, not only for the one the caller named.
            if (full.find(guard) != std::string::npos) removeTree(folder, true, entry.name, full, guard);
        } else {
            removeInTree(folder, true, [&] { return folder.removeFile(entry.name); });
        }
    }
    folder.close();
    removeInTree(holder, holderInTree, [&] { return holder.removeFolder(name); });
}

}  // namespace

bool rkUtilsFileSystem::pathExists(const std::string& path)
{
    return rkPlatformFileSystem::pathExists(path);
}

bool rkUtilsFileSystem::deleteADirectory(const std::string& path, const std::string& guard)
{
    if (path.size() < kMinPathLength || guard.empty() || path.find(guard) == std::string::npos) return false;
    try {
        std::string tree = path;
        if (rkPlatformPath::isSeparator(tree.back())) tree.pop_back();
        Folder holder;
        std::string name;
        // The folder holding the tree is taken as the caller named it; nothing below it is.
        Folder::Entry top;
        if (!holder.openParent(tree, name) || !holder.entry(name, top)) return true;
        if (top.foreignMount) return true;
        if (top.kind == Kind::directory)
            removeTree(holder, false, name, tree, guard);
        else
            holder.removeFile(name);
        return true;
    } catch (...) {
        return false;
    }
}

bool rkUtilsFileSystem::deleteAFile(const std::string& path)
{
    try {
        Folder folder;
        std::string name;
        Folder::Entry entry;
        if (!folder.openParent(path, name) || !folder.entry(name, entry)) return true;
        // On POSIX only the folder's mode stops a removal, and that belongs to whoever made the
        // folder, so no mode is changed.
        return entry.kind != Kind::directory && folder.removeFile(entry.name);
    } catch (...) {
        rkPlatformDebug::output("rkUtilsFileSystem::deleteAFile\n");
        return false;
    }
}

void rkUtilsFileSystem::setWalkHook(WalkHook hook)
{
    walkHook.store(hook);
}
