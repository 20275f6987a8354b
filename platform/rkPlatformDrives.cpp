/*
 * Chooses between the system's drive list and a substitute held under a mutex, and turns a bit
 * mask of drive letters into roots.
 */
#include "platform/rkPlatformDrives.h"

#include <mutex>

namespace rkPlatformDrives {

namespace {
std::mutex catalogueLock;
std::function<std::vector<DriveRoot>()> substituteCatalogue;
}  // namespace

std::vector<DriveRoot> driveRoots()
{
    // Copied under the lock but called after its release, so a catalogue may itself call
    // setCatalogue without deadlock.
    std::function<std::vector<DriveRoot>()> catalogue;
    {
        std::lock_guard<std::mutex> lock(catalogueLock);
        catalogue = substituteCatalogue;
    }
    return catalogue ? catalogue() : systemDriveRoots();
}

void setCatalogue(std::function<std::vector<DriveRoot>()> catalogue)
{
    std::lock_guard<std::mutex> lock(catalogueLock);
    substituteCatalogue = std::move(catalogue);
}

std::vector<DriveRoot> rootsFromLetters(std::uint32_t mask,
                                        const std::function<std::optional<DriveType>(const std::string& root)>& typeOf)
{
    std::vector<DriveRoot> roots;
    for (int letter = 0; letter < 26; ++letter) {
        if (!(mask & (1u << letter))) continue;
        const std::string root = std::string(1, static_cast<char>('A' + letter)) + ":\\";
        if (const std::optional<DriveType> type = typeOf(root)) roots.push_back({root, *type});
    }
    return roots;
}

}  // namespace rkPlatformDrives
