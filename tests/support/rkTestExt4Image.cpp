#include "support/rkTestExt4Image.h"

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "support/rkTestFolder.h"
#include "support/rkTestTool.h"

namespace rkTestExt4Image {

std::string unavailable(std::initializer_list<const char*> tools)
{
    if (::geteuid() != 0) return "needs root to loop-mount a drive image";
    if (::access("/dev/loop-control", R_OK | W_OK) != 0) return "needs loop devices (/dev/loop-control)";
    if (findSystemTool("mkfs.ext4").empty()) return "needs mkfs.ext4";
    for (const char* tool : tools)
        if (findSystemTool(tool).empty()) return std::string("needs ") + tool;
    return {};
}

std::string make(const std::string& image, std::uint32_t sizeMB, const std::string& features)
{
    std::error_code error;
    writeWholeFile(image, "");
    std::filesystem::resize_file(image, std::uintmax_t{sizeMB} * 1024 * 1024, error);
    if (error) return "the image could not be sized: " + error.message();
    std::string output;
    // ext4 places a folder made in the root (the test folder) in a block group picked by a hash of
    // its name seeded at random by mkfs; a fixed seed puts it in the same group every time, in the
    // first third of an 8-GB drive, so that where the test's data lands is a property of the drive
    // and the fill, not of the draw.
    std::vector<std::string> mkfs{
        "mkfs.ext4", "-q", "-F", "-E",
        "lazy_itable_init=0,lazy_journal_init=0,hash_seed=6b6f7276-656c-2d73-7474-2d7465737400"};
    if (!features.empty()) mkfs.insert(mkfs.end(), {"-O", features});
    mkfs.push_back(image);
    if (runSystemTool(mkfs, &output) != 0) return "mkfs.ext4 failed: " + output;
    return {};
}

std::string mount(const std::string& image, const std::string& folder)
{
    std::string output;
    if (runSystemTool({"mount", "-t", "ext4", "-o", "loop,nosuid,nodev", image, folder}, &output) != 0)
        return "mount -o loop failed: " + output;
    return {};
}

void unmount(const std::string& folder)
{
    if (runSystemTool({"umount", folder}) != 0) ::umount2(folder.c_str(), MNT_DETACH);
}

}  // namespace rkTestExt4Image
