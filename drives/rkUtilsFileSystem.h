#pragma once

#include <string>

// Stateless file-system operations shared by the workers and the streams; safe on any thread.
class rkUtilsFileSystem {
public:
    // The longest path of an entry the removal reaches; deeper entries stay where they are.
    static constexpr std::size_t kMaxPathLength = 2047;

    // True if a file or folder of that name exists; one trailing separator is ignored.
    static bool pathExists(const std::string& path);
    // Removes the folder tree at path as far as it can. False only when the arguments are refused
    // (path shorter than 7 characters, guard empty or not part of path) or an exception interrupts
    // the removal; entries that stay are not reported. The tree is walked through open folder
    // handles: links are removed, never followed, at any depth and at the top; other file systems
    // and bind mounts are left in place, never entered; only folders inside the tree ever have
    // their mode changed, and only where it stops a removal.
    static bool deleteADirectory(const std::string& path, const std::string& guard);
    // True when the file is gone afterwards or was never there. A link is removed as a link.
    static bool deleteAFile(const std::string& path);

    // Called with each folder's path after it was listed as a folder and right before the walk
    // enters it; lets a test swap it at that moment. nullptr for none.
    using WalkHook = void (*)(const std::string& folder);
    static void setWalkHook(WalkHook hook);
};
