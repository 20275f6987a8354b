/*
 * Reads the running program's own file version as four dotted numbers; a failed step gives an
 * empty string.
 */
#include "win32/rkWin32Version.h"

#include <windows.h>

#include <vector>

#include "common/rkUtilsFormat.h"

std::string rkWin32FileVersion()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A length equal to the buffer's size means a cut path, so the buffer doubles, 260 to 520
        // and on, until the path fits with its terminator.
        if (length < path.size()) break;
        path.resize(path.size() * 2);
    }
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.data(), &ignored);
    if (size == 0) return {};
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(path.data(), 0, size, data.data())) return {};
    void* block = nullptr;
    UINT blockSize = 0;
    if (!VerQueryValueW(data.data(), L"\\", &block, &blockSize) || blockSize < sizeof(VS_FIXEDFILEINFO)) return {};
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(block);
    // Each DWORD holds two numbers, the high word first: 0x00020005 gives 2.5.
    return rkFormat("%u.%u.%u.%u", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                    HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
}
