/*
 * Finds out once, by making a link in a temporary folder and looking at it, and keeps the answer
 * for later calls.
 */
#include "support/rkTestLink.h"

#include <filesystem>

#include "support/rkTestFolder.h"

bool linksCanBeMade()
{
    static const bool canMake = [] {
        namespace fs = std::filesystem;
        rkTestFolder probe;
        std::error_code error;
        fs::create_directory_symlink(probe.path(), probe.path() / "link", error);
        return !error && fs::is_symlink(fs::symlink_status(probe.path() / "link", error));
    }();
    return canMake;
}
