/*
 * Builds a speed-limited ext4 drive out of an image file and takes it apart again. The constructor
 * works in a fixed order, each step needing the one before: folder, image, file system, loop
 * device, mount, throttle. It records each finished step in a member, and tearDown reads those
 * members to undo just what was reached. The system tools run through rkBenchCommand, and the
 * limits are set by writing to the blkio control files.
 */
#include "bench/rkBenchThrottledDrive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "bench/rkBenchCommand.h"

namespace {

constexpr const char* kBlkio = "/sys/fs/cgroup/blkio/";
constexpr const char* kReadLimit = "blkio.throttle.read_bps_device";
constexpr const char* kWriteLimit = "blkio.throttle.write_bps_device";

[[noreturn]] void failErrno(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// Hands the rule over in one write, since a control file takes each write as a complete command.
// errno is saved because close may change it before the error is reported.
void writeControl(const char* file, const std::string& line)
{
    const std::string path = std::string(kBlkio) + file;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) failErrno("open " + path);
    const ssize_t written = ::write(fd, line.data(), line.size());
    const int error = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(line.size())) {
        errno = error;
        failErrno("write '" + line + "' to " + path);
    }
}

// ftruncate sets the size without writing data, so the image takes up disk space only as blocks
// are written. O_EXCL refuses a file that already exists.
void makeSparseFile(const std::string& path, std::uint64_t bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) failErrno("create " + path);
    const int result = ::ftruncate(fd, static_cast<off_t>(bytes));
    const int error = errno;
    ::close(fd);
    if (result != 0) {
        errno = error;
        failErrno("size " + path);
    }
}

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

rkBenchThrottledDrive::rkBenchThrottledDrive(const Settings& settings)
{
    // A constructor that throws gets no destructor call, so the handler has to undo the finished
    // steps itself before passing the exception on.
    try {
        char folderTemplate[] = "/var/tmp/korvel-throttled-XXXXXX";
        if (!::mkdtemp(folderTemplate)) failErrno("mkdtemp");
        folder_ = folderTemplate;
        image_ = folder_ + "/drive.img";
        makeSparseFile(image_, settings.imageMB << 20);
        // The inode tables and the journal are written now, not by a background thread that would
        // take its share of the throttled budget during a measurement.
        rkBenchCommand::require({"mkfs.ext4", "-q", "-F", "-E", "lazy_itable_init=0,lazy_journal_init=0", image_});

        std::string shown;
        rkBenchCommand::require({"losetup", "--find", "--show", "--direct-io=on", image_}, &shown);
        // losetup prints the device path with a line end, which would make the path unusable for
        // stat and mount.
        device_ = trimmed(shown);
        struct stat deviceStat {};
        if (::stat(device_.c_str(), &deviceStat) != 0 || !S_ISBLK(deviceStat.st_mode))
            throw std::runtime_error("losetup gave no block device: '" + device_ + "'");
        // The throttle files name a device by its numbers, in the form 7:3.
        majorMinor_ = std::to_string(major(deviceStat.st_rdev)) + ":" + std::to_string(minor(deviceStat.st_rdev));

        mountPoint_ = folder_ + "/mnt";
        if (::mkdir(mountPoint_.c_str(), 0700) != 0) failErrno("mkdir " + mountPoint_);
        rkBenchCommand::require({"mount", "-t", "ext4", device_, mountPoint_});
        mounted_ = true;
        mountPoint_ += '/';
        // What mkfs and mount left to write goes now, at full speed.
        ::sync();

        // Each flag is set only after its limit was accepted, so tearDown lifts no limit that was
        // never set.
        throttle(kWriteLimit, settings.writeBytesPerSecond);
        writeThrottled_ = true;
        throttle(kReadLimit, settings.readBytesPerSecond);
        readThrottled_ = true;
    } catch (...) {
        tearDown();
        throw;
    }
}

rkBenchThrottledDrive::~rkBenchThrottledDrive()
{
    tearDown();
}

rkBenchThrottledDrive::Sectors rkBenchThrottledDrive::sectors() const
{
    // Takes what follows the last slash: /dev/loop3 gives loop3, the name used under /sys/block.
    const std::string name = device_.substr(device_.rfind('/') + 1);
    std::ifstream stat("/sys/block/" + name + "/stat");
    // Fields: reads, merged, sectors read, ticks, writes, merged, sectors written, ...
    std::uint64_t fields[7] = {};
    for (std::uint64_t& field : fields) stat >> field;
    // A failed extraction leaves the stream in a failed state, so one check after the loop covers
    // a missing file as well as a short one.
    if (!stat) throw std::runtime_error("cannot read /sys/block/" + name + "/stat");
    return {fields[2], fields[6]};
}

void rkBenchThrottledDrive::throttle(const char* file, std::uint64_t bytesPerSecond)
{
    writeControl(file, majorMinor_ + " " + std::to_string(bytesPerSecond));
}

void rkBenchThrottledDrive::unthrottle(const char* file) noexcept
{
    try {
        // A limit of 0 removes the device's rule. Errors are only printed, so that the remaining
        // cleanup still runs.
        writeControl(file, majorMinor_ + " 0");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cleanup: %s\n", e.what());
    }
}

void rkBenchThrottledDrive::tearDown() noexcept
{
    // The throttle goes first, so that the flush at unmount runs at full speed.
    if (readThrottled_) unthrottle(kReadLimit);
    if (writeThrottled_) unthrottle(kWriteLimit);
    readThrottled_ = writeThrottled_ = false;
    // If the unmount fails, mounted_ stays true and the steps below are skipped, because the loop
    // device and the image are still in use.
    if (mounted_ && rkBenchCommand::run({"umount", mountPoint_}) != 0)
        std::fprintf(stderr, "cleanup: umount %s failed; the loop device stays\n", mountPoint_.c_str());
    else
        mounted_ = false;
    if (!mounted_ && !device_.empty() && rkBenchCommand::run({"losetup", "--detach", device_}) != 0)
        std::fprintf(stderr, "cleanup: losetup --detach %s failed\n", device_.c_str());
    if (!mounted_) {
        // The order matters: rmdir removes only empty folders, so the mount point and the image go
        // before the folder that holds them.
        if (!mountPoint_.empty()) ::rmdir(mountPoint_.c_str());
        if (!image_.empty()) ::unlink(image_.c_str());
        if (!folder_.empty()) ::rmdir(folder_.c_str());
    }
    device_.clear();
}
