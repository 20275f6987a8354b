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
