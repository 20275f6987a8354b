#include "drives/rkDriveLocks.h"

bool rkDriveLocks::lock(const std::string& driveRoot)
{
    std::lock_guard guard(mutex_);
    for (const Held& held : held_)
        if (held.root == driveRoot) return true;
    rkPlatformFolder folder;
    // A drive that is not there has nothing to protect; the steps after the lock say it is missing.
    if (!folder.openPath(driveRoot)) return true;
    if (!folder.tryLockExclusive()) return false;
    held_.push_back({driveRoot, std::move(folder)});
    return true;
}

bool rkDriveLocks::holds(const std::string& driveRoot) const
{
    std::lock_guard guard(mutex_);
    for (const Held& held : held_)
        if (held.root == driveRoot) return true;
    return false;
}

void rkDriveLocks::releaseAll()
{
    std::lock_guard guard(mutex_);
    held_.clear();
}
