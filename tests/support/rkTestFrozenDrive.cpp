#include "support/rkTestFrozenDrive.h"

#include <sys/mount.h>
#include <unistd.h>

#include "support/rkTestExt4Image.h"
#include "support/rkTestTool.h"

rkTestFrozenDrive::rkTestFrozenDrive(std::uint32_t sizeMB, const std::string& features)
{
    reason_ = rkTestExt4Image::unavailable({"mount", "umount", "fsfreeze"});
    if (!reason_.empty()) return;
    // A sparse image: it takes only what ext4 and the test write.
    const std::string image = (image_.path() / "drive.ext4").string();
    reason_ = rkTestExt4Image::make(image, sizeMB, features);
    if (!reason_.empty()) return;
    std::string output;
    // mount sets the loop device to clear itself once the drive is unmounted.
    if (runSystemTool({"mount", "-t", "ext4", "-o", "loop,nosuid,nodev", image, mount_.path().string()}, &output) !=
        0) {
        reason_ = "mount -o loop failed: " + output;
        return;
    }
    mounted_ = true;
}

rkTestFrozenDrive::~rkTestFrozenDrive()
{
    if (!mounted_) return;
    thaw();
    const std::string folder = mount_.path().string();
    if (runSystemTool({"umount", folder}) != 0) ::umount2(folder.c_str(), MNT_DETACH);
}

bool rkTestFrozenDrive::freeze()
{
    if (!mounted_ || frozen_) return false;
    frozen_ = runSystemTool({"fsfreeze", "-f", mount_.path().string()}) == 0;
    return frozen_;
}

bool rkTestFrozenDrive::thaw()
{
    if (!frozen_) return false;
    frozen_ = runSystemTool({"fsfreeze", "-u", mount_.path().string()}) != 0;
    return !frozen_;
}
