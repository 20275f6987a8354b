#pragma once

#include <string>

// Stateless file-system operations shared by the workers and the streams; safe on any thread.
class rkUtilsFileSystem {
public:
    // True if a file or folder of that name exists; one trailing separator is ignored.
    static bool pathExists(const std::string& path);
    // Removes the folder tree at path as far as it can. False only when the arguments are refused
    // (path shorter than 7 characters, guard empty or not part of path) or an exception interrupts
    // the removal; entries that stay are not reported. Links are removed, never followed.
    static bool deleteADirectory(const std::string& path, const std::string& guard);
    // True when the file is gone afterwards or was never there.
    static bool deleteAFile(const std::string& path);
};
