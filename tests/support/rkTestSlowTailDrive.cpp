#include "support/rkTestSlowTailDrive.h"

#include "support/rkTestExt4Image.h"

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
    reason_ = rkTestExt4Image::mount((fault_.path() / "drive.ext4").string(), mount_.path().string());
    mounted_ = reason_.empty();
}

rkTestSlowTailDrive::~rkTestSlowTailDrive()
{
    // The loop device lets go of the image when the drive is unmounted; only then can the FUSE
    // mount beneath it end.
    if (mounted_) rkTestExt4Image::unmount(mount_.path().string());
}
