/*
 * Mounts tmpfs, bind and overlay file systems for tests through the mount system call. A mount
 * that fails or is not tried, as without root, leaves mounted_ false, which tells the destructors
 * that there is nothing to undo.
 */
#include "support/rkTestMount.h"

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>

rkTestMount::rkTestMount(const std::string& options, bool readOnly)
{
    if (::geteuid() != 0) return;
    mounted_ = ::mount("korvel-test", folder_.path().c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) == 0;
}

rkTestMount::~rkTestMount()
{
    detach();
}

void rkTestMount::detach()
{
    // MNT_DETACH frees the folder at once even while files are open in it; clearing mounted_ keeps
    // the destructor from unmounting again.
    if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
    mounted_ = false;
}

rkTestBindMount::rkTestBindMount(const std::string& source, const std::string& target) : target_(target)
{
    if (::geteuid() != 0) return;
    mounted_ = ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

rkTestBindMount::~rkTestBindMount()
{
    if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
}

rkTestOverlayMount::rkTestOverlayMount()
{
    if (!lower_.available() || !upper_.available()) return;
    const std::filesystem::path upper(upper_.root());
    // An overlay needs its upper and work folders on one file system, so both lie on upper_.
    std::filesystem::create_directory(upper / "upper");
    std::filesystem::create_directory(upper / "work");
    const std::string options = "lowerdir=" + std::string(lower_.root()) + ",upperdir=" + (upper / "upper").string() +
                                ",workdir=" + (upper / "work").string();
    mounted_ = ::mount("korvel-overlay", folder_.path().c_str(), "overlay", 0, options.c_str()) == 0;
}

rkTestOverlayMount::~rkTestOverlayMount()
{
    if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
}
