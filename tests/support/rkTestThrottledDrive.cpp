/*
 * Builds the throttled drive in the constructor as a chain: image, loop device, mount, sync, then
 * the limits. A step that fails leaves its reason and ends the chain. The members record how far
 * it came, and the destructor reads them to undo the steps in reverse. The limits go to the blkio
 * control files by device number, and the written bytes come from the device's stat file in sysfs.
 */
#include "support/rkTestThrottledDrive.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>

#include "support/rkTestExt4Image.h"
#include "support/rkTestTool.h"

namespace {

constexpr const char* kBlkio = "/sys/fs/cgroup/blkio/";
constexpr const char* kReadLimit = "blkio.throttle.read_bps_device";
constexpr const char* kWriteLimit = "blkio.throttle.write_bps_device";

// losetup ends the path it prints with a newline, so "/dev/loop0\n" becomes "/dev/loop0";
// otherwise the newline would be part of the path given to stat and mount.
std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

rkTestThrottledDrive::rkTestThrottledDrive(std::uint32_t sizeMB, std::uint64_t bytesPerSecond)
    : rkTestThrottledDrive(sizeMB, bytesPerSecond, bytesPerSecond)
{}

// Only the write rate is kept in bytesPerSecond_, for rateMBps(); the read rate is used here and
// then forgotten.
rkTestThrottledDrive::rkTestThrottledDrive(std::uint32_t sizeMB, std::uint64_t writeBytesPerSecond,
                                           std::uint64_t readBytesPerSecond)
    : bytesPerSecond_(writeBytesPerSecond)
{
    reason_ = rkTestExt4Image::unavailable({"losetup", "mount", "umount"});
    if (!reason_.empty()) return;
    if (::access((std::string(kBlkio) + kWriteLimit).c_str(), W_OK) != 0) {
        reason_ = "needs the cgroup-v1 blkio controller (" + std::string(kBlkio) + ")";
        return;
    }
    // The image's own kernel work is done before the throttle, so none of it takes a share of the
    // budget while a test measures.
    const std::string image = (image_.path() / "drive.ext4").string();
    reason_ = rkTestExt4Image::make(image, sizeMB);
    if (!reason_.empty()) return;
    std::string output;
    if (runSystemTool({"losetup", "--find", "--show", "--direct-io=on", image}, &output) != 0) {
        reason_ = "losetup failed: " + output;
        return;
    }
    device_ = trimmed(output);
    struct stat deviceStat {};
    // runSystemTool joins standard output and standard error, so the text need not be a bare path
    // even on exit code 0; stat settles that.
    if (::stat(device_.c_str(), &deviceStat) != 0 || !S_ISBLK(deviceStat.st_mode)) {
        reason_ = "losetup gave no block device: " + device_;
        return;
    }
    // The controller knows a device by its numbers, not its path: "7:0" for /dev/loop0.
    majorMinor_ = std::to_string(major(deviceStat.st_rdev)) + ":" + std::to_string(minor(deviceStat.st_rdev));
    if (runSystemTool({"mount", "-t", "ext4", "-o", "nosuid,nodev", device_, mount_.path().string()}, &output) != 0) {
        reason_ = "mount failed: " + output;
        return;
    }
    mounted_ = true;
    // What mkfs and mount left to write goes now, at full speed.
    ::sync();
    if ((writeBytesPerSecond > 0 && !throttle(kWriteLimit, writeBytesPerSecond)) ||
        (readBytesPerSecond > 0 && !throttle(kReadLimit, readBytesPerSecond))) {
        reason_ = "the blkio controller refused the throttle of " + majorMinor_;
        return;
    }
    throttled_ = true;
}

rkTestThrottledDrive::~rkTestThrottledDrive()
{
    if (!majorMinor_.empty()) {
        throttle(kWriteLimit, 0);
        throttle(kReadLimit, 0);
    }
    if (mounted_) {
        const std::string folder = mount_.path().string();
        if (runSystemTool({"umount", folder}) != 0) ::umount2(folder.c_str(), MNT_DETACH);
    }
    // A lazily unmounted drive lets go of its loop device once its last file closes; detaching
    // marks the device to go then.
    if (!device_.empty()) runSystemTool({"losetup", "--detach", device_});
}

std::uint64_t rkTestThrottledDrive::writtenBytes() const
{
    // "/dev/loop0" gives "loop0", the name sysfs lists it under.
    const std::string name = device_.substr(device_.rfind('/') + 1);
    std::ifstream stat("/sys/block/" + name + "/stat");
    // Fields: reads, merged, sectors read, ticks, writes, merged, sectors written, ...
    std::uint64_t fields[7] = {};
    for (std::uint64_t& field : fields) stat >> field;
    // The kernel counts sectors of 512 bytes here whatever the device's block size, so 2048
    // sectors are 1048576 bytes. A stat file that cannot be read gives 0.
    return fields[6] * 512;
}

bool rkTestThrottledDrive::throttle(const char* control, std::uint64_t bytesPerSecond)
{
    const std::string path = std::string(kBlkio) + control;
    // A rule reads "7:0 1048576"; a rate of 0 removes the device's rule.
    const std::string line = majorMinor_ + " " + std::to_string(bytesPerSecond);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The rule must arrive in a single write; an error or a short count is taken as a refusal.
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return written;
}
