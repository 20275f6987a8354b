#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rkPlatformFileSystem.h"
#include "platform/rkPlatformFolder.h"

// The drives one test holds, each by an exclusive lock on its root folder: a second test on the
// same drive (another command line, the desktop program beside one) is refused before it deletes
// anything. The lock writes nothing and survives the removal of the test-data folder. A test holds
// its drives from before validation removes old data until its timed phase or copy has ended;
// the set is shared by the validation worker and whoever runs the test after it. While a drive is
// held, its root opens as the held folder (rkPlatformHeldRoots), so every step of the test works
// on the drive that was locked, and unchanged() tells whether the root's path still names it.
class rkDriveLocks {
public:
    static constexpr const char* kInUseFormat = "Error. Drive is in use by another test: %s";
    static constexpr const char* kChangedFormat = "Error. The drive changed during the test: %s";

    rkDriveLocks() = default;
    ~rkDriveLocks();
    rkDriveLocks(const rkDriveLocks&) = delete;
    rkDriveLocks& operator=(const rkDriveLocks&) = delete;

    // False when another test holds the drive; a drive this set holds already (under this or
    // another spelling), or one that is not there at all, counts as held.
    bool lock(const std::string& driveRoot);
    bool holds(const std::string& driveRoot) const;
    // Whether the root's path still names the folder that was locked (not a folder beneath a
    // drive unmounted since, not another drive mounted in its place). A root that was not there
    // when it was locked counts as unchanged. May block as long as the drive does: call it where a
    // deadline can reach.
    bool unchanged(const std::string& driveRoot) const;
    // The same for a root any set of this process holds, for whoever runs the test without the set
    // at hand; a root that no set holds counts as unchanged.
    static bool heldRootUnchanged(const std::string& driveRoot);
    void releaseAll();

private:
    struct Held {
        std::string root;
        std::shared_ptr<const rkPlatformFolder> folder;
        rkPlatformFileSystem::Identity identity;
    };
    mutable std::mutex mutex_;
    std::vector<Held> held_;
};
