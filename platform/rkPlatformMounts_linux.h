#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The mounts of this process's view of the file systems, as the Linux backends need them: which
// mount an open file or folder lies on, and what part of its file system each mount shows.
namespace rkPlatformMounts {

// The mount the entry `name` of the open folder `folder` lies on ("" for the folder itself), never
// following a link; 0 where the system does not tell. Asked of statx first, then of
// /proc/self/fdinfo, then of name_to_handle_at, so that older kernels tell it too.
std::uint64_t mountIdOf(int folder, const char* name);
// The single ways of asking, for the tests that hold them against each other.
std::uint64_t mountIdFromStatx(int folder, const char* name);
std::uint64_t mountIdFromFdInfo(int handle);
std::uint64_t mountIdFromHandle(int folder, const char* name);

struct Mount {
    std::uint64_t id = 0;
    std::uint64_t device = 0;  // the file system's own device number, the same for all its mounts
    std::string root;          // the folder of the file system shown at the mount point, "/" for all
    std::string point;         // where it is mounted
};
// The mounts of /proc/self/mountinfo; empty when it cannot be read.
std::vector<Mount> all();

}  // namespace rkPlatformMounts
