#include "support/rkTestSlowTailDrive.h"

#include <sys/mount.h>

#include "support/rkTestExt4Image.h"
#include "support/rkTestTool.h"

namespace {

rkTestFaultMount::SlowPart slowPartOf(std::uint32_t sizeMB, double slowShare, std::uint64_t bytesPerSecond)
{
    return {static_cast<std::uint64_t>(double(sizeMB) * 1024.0 * 1024.0 * slowShare), bytesPerSecond};
}

}  // namespace

rkTestSlowTailDrive::rkTestSlowTailDrive(std::uint32_t sizeMB, double slowShare, std::uint64_t slowBytesPerSecond)
    : fault_("korvel_fault_fs", slowPartOf(sizeMB, slowShare, slowBytesPerSecond))
{
    reason_ = rkTestExt4Image::unavailable({"mount", "umount"});
    if (reason_.empty() && !fault_.available()) reason_ = fault_.unavailableReason();
    if (!reason_.empty()) return;
    // Made past the FUSE mount, at full speed; the drive then reaches the image through it.
    reason_ = rkTestExt4Image::make((fault_.backing() / "drive.ext4").string(), sizeMB);
    if (!reason_.empty()) return;
    const std::string image = (fault_.path() / "drive.ext4").string();
    std::string output;
    if (runSystemTool({"mount", "-t", "ext4", "-o", "loop,nosuid,nodev", image, mount_.path().string()}, &output) !=
        0) {
        reason_ = "mount -o loop over korvel_fault_fs failed: " + output;
        return;
    }
    mounted_ = true;
}

rkTestSlowTailDrive::~rkTestSlowTailDrive()
{
    // The loop device lets go of the image when the drive is unmounted; only then can the FUSE
    // mount beneath it end.
    if (!mounted_) return;
    const std::string folder = mount_.path().string();
    if (runSystemTool({"umount", folder}) != 0) ::umount2(folder.c_str(), MNT_DETACH);
}
