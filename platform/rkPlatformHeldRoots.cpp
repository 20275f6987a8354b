#include "platform/rkPlatformHeldRoots.h"

#include <mutex>
#include <vector>

#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformPath.h"

namespace {

struct Held {
    std::string root;
    std::shared_ptr<const rkPlatformFolder> folder;
};

std::mutex mutex;
std::vector<Held> held;

}  // namespace

namespace rkPlatformHeldRoots {

void hold(const std::string& root, std::shared_ptr<const rkPlatformFolder> folder)
{
    const std::string key = rkPlatformPath::asDriveRoot(root);
    std::lock_guard guard(mutex);
    for (Held& entry : held)
        if (rkPlatformPath::sameRoot(entry.root, key)) {
            entry.folder = std::move(folder);
            return;
        }
    held.push_back({key, std::move(folder)});
}

void release(const std::string& root)
{
    const std::string key = rkPlatformPath::asDriveRoot(root);
    std::lock_guard guard(mutex);
    std::erase_if(held, [&](const Held& entry) { return rkPlatformPath::sameRoot(entry.root, key); });
}

std::shared_ptr<const rkPlatformFolder> find(const std::string& path)
{
    if (path.empty()) return nullptr;
    const std::string key = rkPlatformPath::asDriveRoot(path);
    std::lock_guard guard(mutex);
    for (const Held& entry : held)
        if (rkPlatformPath::sameRoot(entry.root, key)) return entry.folder;
    return nullptr;
}

}  // namespace rkPlatformHeldRoots
