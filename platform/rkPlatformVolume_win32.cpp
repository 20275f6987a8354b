/*
 * Describes a volume through Win32 calls in a chain: the folder gives its mount point, and the
 * mount point gives file system, access mode and device name. Each failing call leaves its field
 * at the header's default, so a result can be partly filled.
 */
#include "platform/rkPlatformVolume.h"

#include <windows.h>

#include "platform/rkPlatformWin32_win32.h"

using rkPlatformWin32::utf8;
using rkPlatformWin32::wide;

namespace rkPlatformVolume {

Volume volumeOf(const std::string& folder)
{
    Volume volume;
    if (folder.empty() || ::GetFileAttributesW(wide(folder).c_str()) == INVALID_FILE_ATTRIBUTES) return volume;
    wchar_t mountPoint[MAX_PATH + 1];
    if (!::GetVolumePathNameW(wide(folder).c_str(), mountPoint, MAX_PATH + 1)) return volume;
    volume.mountPoint = utf8(mountPoint);
    wchar_t fileSystem[MAX_PATH + 1];
    DWORD flags = 0;
    if (::GetVolumeInformationW(mountPoint, nullptr, 0, nullptr, nullptr, &flags, fileSystem, MAX_PATH + 1)) {
        volume.fileSystem = utf8(fileSystem);
        // Only the volume's read-only flag decides this.
        volume.mountOptions = (flags & FILE_READ_ONLY_VOLUME) ? "ro" : "rw";
    }
    // A network drive is named by its share, a local one by its volume.
    if (::GetDriveTypeW(mountPoint) == DRIVE_REMOTE) {
        std::wstring drive(mountPoint);
        // WNetGetConnectionW wants a bare drive: "Z:\" is cut to "Z:". A root without a drive
        // letter is passed whole; if the lookup fails, device stays empty.
        if (drive.size() >= 2 && drive[1] == L':') drive = drive.substr(0, 2);
        wchar_t remote[MAX_PATH * 2];
        DWORD length = MAX_PATH * 2;
        if (::WNetGetConnectionW(drive.c_str(), remote, &length) == NO_ERROR) volume.device = utf8(remote);
    } else {
        wchar_t name[MAX_PATH + 1];
        if (::GetVolumeNameForVolumeMountPointW(mountPoint, name, MAX_PATH + 1)) volume.device = utf8(name);
    }
    return volume;
}

std::string pathInFileSystem(const std::string&)
{
    return {};
}

}  // namespace rkPlatformVolume
