/*
 * Reduces each root to the identities of its folder chain and of its test-data folder, then finds
 * nesting by searching one root's chain for another's test-data identity. Disk access happens in
 * resolve(), which the constructor and nestsWith() call; firstPair() and liesIn() compare stored
 * results, so they reflect the folders as they stood at construction.
 */
#include "drives/rkNestedDrives.h"

#include <algorithm>

#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformPath.h"

rkNestedDrives::rkNestedDrives(const std::vector<std::string>& roots)
{
    roots_.reserve(roots.size());
    for (const auto& root : roots) roots_.push_back(resolve(root));
}

rkNestedDrives::Resolved rkNestedDrives::resolve(const std::string& root)
{
    Resolved resolved;
    if (!rkPlatformFileSystem::folderAncestry(root, resolved.folders)) return resolved;
    rkPlatformFolder drive;
    rkPlatformFolder::Entry entry;
    if (!drive.openPath(root) || !drive.entry(rkTestDataLayout::kRootFolder, entry) ||
        entry.kind != rkPlatformFolder::EntryKind::directory)
        return resolved;
    // A file system mounted on the test folder is never entered by the removal, which fails there;
    // a drive inside it is refused all the same.
    rkPlatformFileSystem::Identity testData;
    rkPlatformFolder folder;
    // A foreign mount is identified by its path, any other folder through the drive already
    // opened. If that fails, testData stays unset and the root can never be an outer drive.
    const bool known = entry.foreignMount
                           ? rkPlatformFileSystem::identity(
                                 rkTestDataLayout::testDataRoot(rkPlatformPath::asDriveRoot(root)), testData)
                           : folder.openChild(drive, rkTestDataLayout::kRootFolder, false) &&
                                 rkPlatformFileSystem::identity(folder, testData);
    if (known) resolved.testData = testData;
    return resolved;
}

bool rkNestedDrives::liesIn(const Resolved& inner, const Resolved& outer)
{
    // The unset case must be tested first, since the search dereferences testData. The chain
    // includes the root's own folder, so a root that is itself the test folder counts as inside.
    return outer.testData &&
           std::find(inner.folders.begin(), inner.folders.end(), *outer.testData) != inner.folders.end();
}

bool rkNestedDrives::liesIn(std::size_t inner, std::size_t outer) const
{
    // at() throws std::out_of_range for an index beyond the constructor's list.
    return liesIn(roots_.at(inner), roots_.at(outer));
}

std::optional<rkNestedDrives::Pair> rkNestedDrives::firstPair() const
{
    for (std::size_t inner = 0; inner < roots_.size(); ++inner)
        for (std::size_t outer = 0; outer < roots_.size(); ++outer)
            if (inner != outer && liesIn(roots_[inner], roots_[outer])) return Pair{inner, outer};
    return std::nullopt;
}

bool rkNestedDrives::nestsWith(const std::string& root) const
{
    const Resolved resolved = resolve(root);
    for (const auto& other : roots_)
        if (liesIn(resolved, other) || liesIn(other, resolved)) return true;
    return false;
}
