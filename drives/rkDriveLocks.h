#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rkPlatformFolder.h"

// The drives one test holds, each by an exclusive lock on its root folder: a second test on the
// same drive (another command line, the desktop program beside one) is refused before it deletes
// anything. The lock writes nothing and survives the removal of the test-data folder. A test holds
// its drives from before validation removes old data until its timed phase or copy has ended;
// the set is shared by the validation worker and whoever runs the test after it.
class rkDriveLocks {
public:
    static constexpr const char* kInUseFormat = "Error. Drive is in use by another test: %s";

    // False when another test holds the drive; a drive this set holds already, or one that is not
    // there at all, counts as held.
    bool lock(const std::string& driveRoot);
    bool holds(const std::string& driveRoot) const;
    void releaseAll();

private:
    struct Held {
        std::string root;
        rkPlatformFolder folder;
    };
    mutable std::mutex mutex_;
    std::vector<Held> held_;
};
