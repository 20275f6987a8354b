/*
 * Makes an ext4 image in one temporary folder, mounts it on another and freezes or thaws it with
 * fsfreeze. The first construction step that leaves a text in reason_ ends the construction, with
 * mounted_ still false.
 */
#include "support/rkTestFrozenDrive.h"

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
    reason_ = rkTestExt4Image::mount(image, mount_.path().string());
    mounted_ = reason_.empty();
}

rkTestFrozenDrive::~rkTestFrozenDrive()
{
    if (!mounted_) return;
    // Thawed first, so that held writers go on before the unmount.
    thaw();
    rkTestExt4Image::unmount(mount_.path().string());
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
    // A failed thaw leaves frozen_ true, so it can be tried again.
    frozen_ = runSystemTool({"fsfreeze", "-u", mount_.path().string()}) != 0;
    return !frozen_;
}
