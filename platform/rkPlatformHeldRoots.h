#pragma once

#include <memory>
#include <string>

class rkPlatformFolder;

// The drive roots this process holds for a test. While a root is held, a folder opened by its path
// opens the held folder itself, never what the path names now: a drive unmounted or swapped under
// its mount point in the middle of a test is never replaced by the folder beneath it, and every
// step of the test works on the drive that was locked.
namespace rkPlatformHeldRoots {

void hold(const std::string& root, std::shared_ptr<const rkPlatformFolder> folder);
void release(const std::string& root);
// The held folder that path names as a root (one trailing separator more or less); null for any
// other path.
std::shared_ptr<const rkPlatformFolder> find(const std::string& path);

}  // namespace rkPlatformHeldRoots
