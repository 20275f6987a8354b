#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

// The drives of their own that the fault tests loop-mount: a sparse image file made an ext4 file
// system with its tables written in full, so that no kernel thread goes on initialising them while
// a test measures, freezes or throttles the drive.
namespace rkTestExt4Image {

// Why such a drive cannot be made here (not root, no loop devices, one of `tools` missing, with
// mkfs.ext4 always among them); empty when it can.
std::string unavailable(std::initializer_list<const char*> tools);
// Makes `image`, a file that does not exist yet, an ext4 file system of sizeMB MB, with mkfs's
// `features` (its -O list) when there are any; why not, or empty on success.
std::string make(const std::string& image, std::uint32_t sizeMB, const std::string& features = {});
// Loop-mounts the image on the folder (the loop device clears itself once it is unmounted); why
// not, or empty on success.
std::string mount(const std::string& image, const std::string& folder);
// Unmounts the folder, lazily when something still holds a file in it.
void unmount(const std::string& folder);

}  // namespace rkTestExt4Image
