#include "platform/rkPlatformBlockDevice.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <vector>

#include "platform/rkPlatformWin32_win32.h"

using rkPlatformWin32::wide;

namespace rkPlatformBlockDevice {

// A local volume ("\\?\Volume{...}\") lies on one or more physical drives (more for a spanned,
// striped or mirrored volume); smartctl names PhysicalDriveN "/dev/pdN". Anything else (a share,
// a volume the system will not describe) gives none.
std::vector<std::string> disksOf(const std::string& device, const std::string&)
{
    std::wstring volume = wide(device);
    if (volume.rfind(L"\\\\?\\Volume{", 0) != 0) return {};
    // The volume itself, not its root folder: without the trailing separator.
    if (!volume.empty() && volume.back() == L'\\') volume.pop_back();
    const HANDLE handle =
        ::CreateFileW(volume.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    // Room for a volume across many drives; the call says when it needs more.
    std::vector<char> buffer(sizeof(VOLUME_DISK_EXTENTS) + 31 * sizeof(DISK_EXTENT));
    DWORD returned = 0;
    const BOOL described = ::DeviceIoControl(handle, IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0, buffer.data(),
                                             static_cast<DWORD>(buffer.size()), &returned, nullptr);
    ::CloseHandle(handle);
    if (!described || returned < sizeof(VOLUME_DISK_EXTENTS)) return {};
    const auto* extents = reinterpret_cast<const VOLUME_DISK_EXTENTS*>(buffer.data());
    std::vector<DWORD> numbers;
    for (DWORD i = 0; i < extents->NumberOfDiskExtents && i < 32; ++i) {
        const DWORD number = extents->Extents[i].DiskNumber;
        if (std::find(numbers.begin(), numbers.end(), number) == numbers.end()) numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> disks;
    for (const DWORD number : numbers) disks.push_back("/dev/pd" + std::to_string(number));
    return disks;
}

}  // namespace rkPlatformBlockDevice
