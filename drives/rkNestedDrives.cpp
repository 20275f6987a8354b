#include "drives/rkNestedDrives.h"

#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformFileSystem.h"
#include "platform/rkPlatformPath.h"

rkNestedDrives::rkNestedDrives(const std::vector<std::string>& roots)
{
    roots_.reserve(roots.size());
    for (const auto& root : roots) roots_.push_back(resolve(root));
}

rkNestedDrives::Resolved rkNestedDrives::resolve(const std::string& root)
{
    Resolved resolved;
    resolved.exists = rkPlatformFileSystem::canonicalPath(root, resolved.folder);
    if (resolved.exists)
        resolved.testData = rkTestDataLayout::testDataRoot(rkPlatformPath::asDriveRoot(resolved.folder));
    return resolved;
}

bool rkNestedDrives::liesIn(const Resolved& inner, const Resolved& outer)
{
    if (!inner.exists || !outer.exists) return false;
    return inner.folder == outer.testData || inner.folder.rfind(outer.testData + RK_PATH_SEP, 0) == 0;
}

bool rkNestedDrives::liesIn(std::size_t inner, std::size_t outer) const
{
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
