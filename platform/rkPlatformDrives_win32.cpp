#include "platform/rkPlatformDrives.h"

#include <windows.h>

#include "platform/rkPlatformWin32_win32.h"

namespace rkPlatformDrives {

// Fixed disks and network drives; removable, optical and RAM disks are not offered.
std::vector<DriveRoot> systemDriveRoots()
{
    return rootsFromLetters(::GetLogicalDrives(), [](const std::string& root) -> std::optional<DriveType> {
        switch (::GetDriveTypeW(rkPlatformWin32::wide(root).c_str())) {
            case DRIVE_FIXED:
                return DriveType::fixed;
            case DRIVE_REMOTE:
                return DriveType::remote;
            default:
                return std::nullopt;
        }
    });
}

}  // namespace rkPlatformDrives
