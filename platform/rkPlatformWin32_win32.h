#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the Win32 backend's files share: text conversion at the system-call boundary and opens
// relative to an open folder. Handles travel as the integers the public headers carry.
namespace rkPlatformWin32 {

inline constexpr std::intptr_t kNoHandle = -1;

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view text);

// Opens `name` inside the open folder (an empty name: the folder itself again). The name is
// resolved by the system against the folder handle, never as a whole path, and a reparse point
// at it (a symbolic link, a junction, a mount point) is opened as itself, never followed. The
// values are those of NtCreateFile; error receives a Win32 error code on failure.
std::intptr_t openBelow(std::intptr_t folder, std::string_view name, std::uint32_t access, std::uint32_t share,
                        std::uint32_t disposition, std::uint32_t options, std::uint32_t& error);

struct Identity {
    bool found = false;
    std::uint32_t attributes = 0;
    std::uint64_t volume = 0;  // the volume serial number
    std::uint64_t index = 0;   // the file index on that volume
};
Identity identify(std::intptr_t handle);
// Lets tests play reparse points where the system cannot make them (Wine): the hook sees what
// identify() found for an open handle and may change it. nullptr removes it.
using IdentifyHook = void (*)(std::intptr_t handle, Identity& id);
void setIdentifyHook(IdentifyHook hook);

// A reparse point of any kind counts as a link: it is never entered or followed.
bool isReparsePoint(std::uint32_t attributes);
bool isDirectory(std::uint32_t attributes);

void closeHandle(std::intptr_t handle);

// A path without its trailing separator, except at a drive root ("C:\" stays, "C:" would name
// the drive's current folder).
std::string withoutTrailingSeparator(std::string path);

}  // namespace rkPlatformWin32
