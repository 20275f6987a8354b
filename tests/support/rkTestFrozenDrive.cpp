#include "support/rkTestFrozenDrive.h"

#include <sys/mount.h>
#include <unistd.h>

#include "support/rkTestTool.h"

namespace fs = std::filesystem;

rkTestFrozenDrive::rkTestFrozenDrive(std::uint32_t sizeMB, const std::string& features)
{
    if (::geteuid() != 0) {
        reason_ = "needs root to loop-mount a drive image";
        return;
    }
    if (::access("/dev/loop-control", R_OK | W_OK) != 0) {
        reason_ = "needs loop devices (/dev/loop-control)";
        return;
    }
    for (const char* tool : {"mkfs.ext4", "mount", "umount", "fsfreeze"}) {
        if (findSystemTool(tool).empty()) {
            reason_ = std::string("needs ") + tool;
            return;
        }
    }
    // A sparse image: it takes only what ext4 and the test write. Its tables are written in full
    // now, so that no kernel thread goes on initialising them while a test measures or freezes.
    const std::string image = (image_.path() / "drive.ext4").string();
    std::error_code error;
    writeWholeFile(image, "");
    fs::resize_file(image, std::uintmax_t{sizeMB} * 1024 * 1024, error);
    std::string output;
    std::vector<std::string> mkfs{"mkfs.ext4", "-q", "-F", "-E", "lazy_itable_init=0,lazy_journal_init=0"};
    if (!features.empty()) mkfs.insert(mkfs.end(), {"-O", features});
    mkfs.push_back(image);
    if (error || runSystemTool(mkfs, &output) != 0) {
        reason_ = "mkfs.ext4 failed: " + output;
        return;
    }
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
