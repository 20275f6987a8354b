#include "drives/rkDriveLocks.h"

#include "platform/rkPlatformHeldRoots.h"
#include "platform/rkPlatformPath.h"

rkDriveLocks::~rkDriveLocks()
{
    releaseAll();
}

bool rkDriveLocks::lock(const std::string& driveRoot)
{
    std::lock_guard guard(mutex_);
    for (const Held& held : held_)
        if (rkPlatformPath::sameRoot(held.root, driveRoot)) return true;
    auto folder = std::make_shared<rkPlatformFolder>();
    rkPlatformFileSystem::Identity identity;
    // A drive that is not there has nothing to protect; the steps after the lock say it is missing.
    if (!folder->openPath(driveRoot) || !rkPlatformFileSystem::identity(*folder, identity)) return true;
    // The same folder under another spelling (a link, "D/./") is the drive this set holds already;
    // a second lock on it would be refused by the first.
    for (const Held& held : held_)
        if (held.identity == identity) {
            // A copy: adding to held_ may move the entry it comes from.
            const std::shared_ptr<const rkPlatformFolder> same = held.folder;
            held_.push_back({driveRoot, same, identity});
            rkPlatformHeldRoots::hold(driveRoot, same);
            return true;
        }
    if (!folder->tryLockExclusive()) return false;
    held_.push_back({driveRoot, folder, identity});
    rkPlatformHeldRoots::hold(driveRoot, std::move(folder));
    return true;
}

bool rkDriveLocks::holds(const std::string& driveRoot) const
{
    std::lock_guard guard(mutex_);
    for (const Held& held : held_)
        if (rkPlatformPath::sameRoot(held.root, driveRoot)) return true;
    return false;
}

bool rkDriveLocks::unchanged(const std::string& driveRoot) const
{
    rkPlatformFileSystem::Identity expected;
    {
        std::lock_guard guard(mutex_);
        const Held* found = nullptr;
        for (const Held& held : held_)
            if (rkPlatformPath::sameRoot(held.root, driveRoot)) found = &held;
        if (!found) return true;
        expected = found->identity;
    }
    rkPlatformFileSystem::Identity now;
    return rkPlatformFileSystem::identity(driveRoot, now) && now == expected;
}

bool rkDriveLocks::heldRootUnchanged(const std::string& driveRoot)
{
    const std::shared_ptr<const rkPlatformFolder> held = rkPlatformHeldRoots::find(driveRoot);
    rkPlatformFileSystem::Identity expected;
    if (!held || !rkPlatformFileSystem::identity(*held, expected)) return true;
    rkPlatformFileSystem::Identity now;
    return rkPlatformFileSystem::identity(driveRoot, now) && now == expected;
}

void rkDriveLocks::releaseAll()
{
    std::lock_guard guard(mutex_);
    for (const Held& held : held_) rkPlatformHeldRoots::release(held.root);
    held_.clear();
}
