/*
 * Answers path, space and identity questions through Win32 handles. Paths are widened for the
 * system calls, and names that come back are turned into UTF-8. Canonical paths and identities by
 * path both start from a handle that openResolved gives and the caller must close. folderAncestry
 * builds on these two: it resolves the path once, then identifies each folder on the way up to the
 * root.
 */
#include "platform/rkPlatformFileSystem.h"

#include <io.h>
#include <windows.h>

#include <filesystem>
#include <string_view>

#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformWin32_win32.h"

using namespace rkPlatformWin32;

namespace rkPlatformFileSystem {

namespace {

// The folder or file itself, links along the path and at its end resolved.
HANDLE openResolved(const std::string& path)
{
    // Backup semantics are what lets CreateFileW open a folder. Sharing everything keeps this
    // short look from blocking other users of the entry.
    return ::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The system's final paths carry the long-path prefix; the user's form has none.
std::string withoutLongPathPrefix(std::string path)
{
    // The UNC form is tested first because it also starts with the shorter prefix:
    // \\?\UNC\server\share becomes \\server\share, and \\?\C:\data becomes C:\data.
    constexpr std::string_view kUnc = "\\\\?\\UNC\\";
    constexpr std::string_view kLong = "\\\\?\\";
    if (path.starts_with(kUnc)) return "\\\\" + path.substr(kUnc.size());
    if (path.starts_with(kLong)) return path.substr(kLong.size());
    return path;
}

}  // namespace

bool pathExists(const std::string& path)
{
    // The attributes are those of a link itself, so a link whose target is gone still exists here.
    return !path.empty() &&
           ::GetFileAttributesW(wide(withoutTrailingSeparator(path)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool canonicalPath(const std::string& path, std::string& canonical)
{
    if (path.empty()) return false;
    const HANDLE handle = openResolved(path);
    if (handle == INVALID_HANDLE_VALUE) return false;
    std::wstring text(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handle, text.data(), static_cast<DWORD>(text.size()), VOLUME_NAME_DOS);
    // When the buffer is too small the call returns the size it needs, terminator included; on
    // success it returns the length without it. A path of 300 characters therefore takes a second
    // call.
    if (length >= text.size()) {
        text.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(handle, text.data(), static_cast<DWORD>(text.size()), VOLUME_NAME_DOS);
    }
    ::CloseHandle(handle);
    // Zero is a failure; a length that still does not fit means the path grew between the two
    // calls.
    if (length == 0 || length >= text.size()) return false;
    text.resize(length);
    canonical = withoutLongPathPrefix(utf8(text));
    return true;
}

bool freeBytesAvailable(const std::string& path, std::uint64_t& bytes)
{
    ULARGE_INTEGER available;
    if (path.empty() || !::GetDiskFreeSpaceExW(wide(path).c_str(), &available, nullptr, nullptr)) return false;
    bytes = available.QuadPart;
    return true;
}

bool identity(const std::string& path, Identity& id)
{
    if (path.empty()) return false;
    const HANDLE handle = openResolved(path);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const rkPlatformWin32::Identity found = identify(reinterpret_cast<std::intptr_t>(handle));
    ::CloseHandle(handle);
    if (!found.found) return false;
    id = {found.volume, found.index};
    return true;
}

bool identity(const rkPlatformFolder& folder, Identity& id)
{
    if (!folder.isOpen()) return false;
    const rkPlatformWin32::Identity found = identify(folder.handle());
    if (!found.found) return false;
    id = {found.volume, found.index};
    return true;
}

// A volume mounted in a folder is reached through a reparse point, which canonicalPath resolves:
// the folders above are those of the path the system gives for the folder itself.
bool folderAncestry(const std::string& path, std::vector<Identity>& folders)
{
    folders.clear();
    std::string canonical;
    if (!canonicalPath(path, canonical)) return false;
    std::filesystem::path folder(wide(canonical));
    while (true) {
        Identity id;
        if (!identity(utf8(folder.wstring()), id)) break;
        folders.push_back(id);
        const std::filesystem::path parent = folder.parent_path();
        // The parent of a root is the root itself, which ends the climb: C:\a\b yields b, a and
        // C:\.
        if (parent == folder || parent.empty()) break;
        folder = parent;
    }
    return !folders.empty();
}

bool identity(std::FILE* stream, Identity& id)
{
    if (!stream) return false;
    const std::intptr_t handle = ::_get_osfhandle(::_fileno(stream));
    // Consoles and pipes are turned away here; only a disk file goes on to be identified.
    if (handle == -1 || ::GetFileType(reinterpret_cast<HANDLE>(handle)) != FILE_TYPE_DISK) return false;
    const rkPlatformWin32::Identity found = identify(handle);
    if (!found.found) return false;
    id = {found.volume, found.index};
    return true;
}

}  // namespace rkPlatformFileSystem
