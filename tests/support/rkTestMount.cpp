#include "support/rkTestMount.h"

#include <sys/mount.h>
#include <unistd.h>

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
