/*
 * Keeps one process-wide list of drive roots, each paired with a share in its opened folder.
 * Stored roots and looked-up paths both pass through asDriveRoot before sameRoot compares them, so
 * "/mnt/a" and "/mnt/a//" both become "/mnt/a/" and meet at one entry. The registry's mutex guards
 * each access to the list.
 */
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

// A worker given up on a drive that hangs may release its roots after main has
// returned, so the registry is never destroyed.
struct Registry {
    std::mutex mutex;
    std::vector<Held> held;
};

Registry& registry()
{
    static Registry* const instance = new Registry;
    return *instance;
}

}  // namespace

namespace rkPlatformHeldRoots {

void hold(const std::string& root, std::shared_ptr<const rkPlatformFolder> folder)
{
    const std::string key = rkPlatformPath::asDriveRoot(root);
    Registry& r = registry();
    std::lock_guard guard(r.mutex);
    for (Held& entry : r.held)
        if (rkPlatformPath::sameRoot(entry.root, key)) {
            // Holding a root again swaps its folder, so a root has at most one entry and find has
            // one answer.
            entry.folder = std::move(folder);
            return;
        }
    r.held.push_back({key, std::move(folder)});
}

void release(const std::string& root)
{
    const std::string key = rkPlatformPath::asDriveRoot(root);
    Registry& r = registry();
    std::lock_guard guard(r.mutex);
    std::erase_if(r.held, [&](const Held& entry) { return rkPlatformPath::sameRoot(entry.root, key); });
}

std::shared_ptr<const rkPlatformFolder> find(const std::string& path)
{
    // asDriveRoot would turn an empty path into a lone separator, which on POSIX is the root of
    // the file system.
    if (path.empty()) return nullptr;
    const std::string key = rkPlatformPath::asDriveRoot(path);
    Registry& r = registry();
    std::lock_guard guard(r.mutex);
    for (const Held& entry : r.held)
        if (rkPlatformPath::sameRoot(entry.root, key)) return entry.folder;
    return nullptr;
}

}  // namespace rkPlatformHeldRoots
