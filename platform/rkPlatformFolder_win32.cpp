#include "platform/rkPlatformFolder.h"

#include <windows.h>
#include <winternl.h>

#include <vector>

#include "platform/rkPlatformHeldRoots.h"
#include "platform/rkPlatformPath.h"
#include "platform/rkPlatformWin32_win32.h"

using namespace rkPlatformWin32;

namespace {

// Folder handles let everyone else read, write and delete: the tool's own removal of a folder it
// has open must not be refused by its own handle.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

// Declared by the headers only for builds that require Windows 10 1809, where the call is; older
// systems and Wine refuse it, and the plain disposition is used instead.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

HANDLE asHandle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

bool isPlainName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name)
        if (rkPlatformPath::isSeparator(c) || c == ':') return false;
    return true;
}

rkPlatformFolder::EntryKind kindOf(std::uint32_t attributes)
{
    if (isReparsePoint(attributes)) return rkPlatformFolder::EntryKind::link;
    if (isDirectory(attributes)) return rkPlatformFolder::EntryKind::directory;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return rkPlatformFolder::EntryKind::other;
    return rkPlatformFolder::EntryKind::file;
}

// Marks an open entry for deletion: it goes when its last handle closes. A read-only file is
// left alone where the system cannot ignore the attribute: clearing it would change a file that
// may have other names outside the test folder.
bool deleteOpened(std::intptr_t handle)
{
    FILE_DISPOSITION_INFO_EX extended{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                                      FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
    if (::SetFileInformationByHandle(asHandle(handle), kFileDispositionInfoEx, &extended, sizeof extended)) return true;
    FILE_DISPOSITION_INFO plain{TRUE};
    return ::SetFileInformationByHandle(asHandle(handle), FileDispositionInfo, &plain, sizeof plain) != 0;
}

}  // namespace

bool rkPlatformFolder::adopt(std::intptr_t handle)
{
    const Identity id = identify(handle);
    if (!id.found || !isDirectory(id.attributes)) {
        closeHandle(handle);
        return false;
    }
    close();
    handle_ = handle;
    device_ = id.volume;
    // Another volume is reached only through a mount point, a reparse point never entered.
    mountId_ = 0;
    return true;
}

bool rkPlatformFolder::openPath(const std::string& path)
{
    if (path.empty()) return false;
    if (const auto held = rkPlatformHeldRoots::find(path)) return reopen(*held);
    const HANDLE handle = ::CreateFileW(wide(path).c_str(), kFolderAccess | SYNCHRONIZE, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return handle != INVALID_HANDLE_VALUE && adopt(reinterpret_cast<std::intptr_t>(handle));
}

bool rkPlatformFolder::reopen(const rkPlatformFolder& other)
{
    if (!other.isOpen()) return false;
    HANDLE copy = nullptr;
    const HANDLE process = ::GetCurrentProcess();
    if (!::DuplicateHandle(process, reinterpret_cast<HANDLE>(other.handle_), process, &copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
        return false;
    return adopt(reinterpret_cast<std::intptr_t>(copy));
}

bool rkPlatformFolder::openParent(const std::string& path, std::string& name)
{
    std::size_t cut = std::string::npos;
    for (std::size_t i = path.size(); i-- > 0;)
        if (rkPlatformPath::isSeparator(path[i])) {
            cut = i;
            break;
        }
    if (cut == std::string::npos) {
        const std::size_t colon = path.size() >= 2 && path[1] == ':' ? 2 : 0;
        name = path.substr(colon);
        return openPath(colon ? path.substr(0, 2) + "." : ".");
    }
    name = path.substr(cut + 1);
    // The folder of "C:\name" is the drive root "C:\", of "\name" the current drive's root.
    const bool atRoot = cut == 0 || (cut == 2 && path[1] == ':');
    return openPath(path.substr(0, atRoot ? cut + 1 : cut));
}

bool rkPlatformFolder::openChild(const rkPlatformFolder& parent, const std::string& name, bool create)
{
    if (!parent.isOpen() || !isPlainName(name)) return false;
    std::uint32_t error = 0;
    const std::intptr_t handle = openBelow(parent.handle_, name, kFolderAccess, kShareAll,
                                           create ? FILE_OPEN_IF : FILE_OPEN, FILE_DIRECTORY_FILE, error);
    if (handle == kNoHandle) return false;
    // Checked on the open handle: what was opened is what is used, whatever the name names now.
    const Identity id = identify(handle);
    if (!id.found || isReparsePoint(id.attributes) || id.volume != parent.device_) {
        closeHandle(handle);
        return false;
    }
    return adopt(handle);
}

void rkPlatformFolder::close()
{
    closeHandle(lock_);
    lock_ = kNoHandle;
    closeHandle(handle_);
    handle_ = kNoHandle;
}

bool rkPlatformFolder::entry(const std::string& name, Entry& found) const
{
    if (!isOpen() || !isPlainName(name)) return false;
    // Reading attributes is never refused by another open's share mode, so a file the tool writes
    // "not shared" is seen all the same.
    std::uint32_t error = 0;
    const std::intptr_t handle = openBelow(handle_, name, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0, error);
    if (handle == kNoHandle) return false;
    const Identity id = identify(handle);
    closeHandle(handle);
    if (!id.found) return false;
    found = {name, kindOf(id.attributes), id.volume != device_};
    return true;
}

bool rkPlatformFolder::list(std::vector<Entry>& entries) const
{
    entries.clear();
    if (!isOpen()) return false;
    // A handle of its own, so that listing starts at the first entry and leaves this one alone.
    std::uint32_t error = 0;
    const std::intptr_t listing =
        openBelow(handle_, "", FILE_LIST_DIRECTORY, kShareAll, FILE_OPEN, FILE_DIRECTORY_FILE, error);
    if (listing == kNoHandle) return false;
    std::vector<std::byte> buffer(64 * 1024);
    bool ok = true;
    for (;;) {
        if (!::GetFileInformationByHandleEx(asHandle(listing), FileIdBothDirectoryInfo, buffer.data(),
                                            static_cast<DWORD>(buffer.size()))) {
            ok = ::GetLastError() == ERROR_NO_MORE_FILES;
            break;
        }
        for (std::size_t offset = 0;;) {
            const auto* item = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + offset);
            const std::string name = utf8({item->FileName, item->FileNameLength / sizeof(wchar_t)});
            Entry found;
            if (name != "." && name != ".." && entry(name, found)) entries.push_back(std::move(found));
            if (item->NextEntryOffset == 0) break;
            offset += item->NextEntryOffset;
        }
    }
    closeHandle(listing);
    return ok;
}

bool rkPlatformFolder::removeFile(const std::string& name) const
{
    if (!isOpen() || !isPlainName(name)) return false;
    std::uint32_t error = 0;
    const std::intptr_t handle =
        openBelow(handle_, name, DELETE | FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0, error);
    if (handle == kNoHandle) return false;
    const Identity id = identify(handle);
    // A link goes as itself, whatever it points to; a real folder is never removed here.
    const bool removable = id.found && (isReparsePoint(id.attributes) || !isDirectory(id.attributes));
    const bool removed = removable && deleteOpened(handle);
    closeHandle(handle);
    return removed;
}

bool rkPlatformFolder::removeFolder(const std::string& name) const
{
    if (!isOpen() || !isPlainName(name)) return false;
    std::uint32_t error = 0;
    const std::intptr_t handle =
        openBelow(handle_, name, DELETE | FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_DIRECTORY_FILE, error);
    if (handle == kNoHandle) return false;
    const Identity id = identify(handle);
    const bool removed = id.found && !isReparsePoint(id.attributes) && deleteOpened(handle);
    closeHandle(handle);
    return removed;
}

bool rkPlatformFolder::makeWritable() const
{
    if (!isOpen()) return false;
    const Identity id = identify(handle_);
    if (!id.found) return false;
    if (!(id.attributes & FILE_ATTRIBUTE_READONLY)) return true;
    // A folder has no other names, so its own read-only flag is the tool's to clear.
    std::uint32_t error = 0;
    const std::intptr_t handle =
        openBelow(handle_, "", FILE_WRITE_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_DIRECTORY_FILE, error);
    if (handle == kNoHandle) return false;
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = (id.attributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_DIRECTORY;
    const bool cleared = ::SetFileInformationByHandle(asHandle(handle), FileBasicInfo, &basic, sizeof basic) != 0;
    closeHandle(handle);
    return cleared;
}

bool rkPlatformFolder::freeBytes(std::uint64_t& bytes) const
{
    if (!isOpen()) return false;
    FILE_FS_FULL_SIZE_INFORMATION size{};
    IO_STATUS_BLOCK status{};
    if (::NtQueryVolumeInformationFile(asHandle(handle_), &status, &size, sizeof size, FileFsFullSizeInformation) < 0)
        return false;
    bytes = static_cast<std::uint64_t>(size.CallerAvailableAllocationUnits.QuadPart) * size.SectorsPerAllocationUnit *
            size.BytesPerSector;
    return true;
}

bool rkPlatformFolder::totalBytes(std::uint64_t& bytes) const
{
    if (!isOpen()) return false;
    FILE_FS_FULL_SIZE_INFORMATION size{};
    IO_STATUS_BLOCK status{};
    if (::NtQueryVolumeInformationFile(asHandle(handle_), &status, &size, sizeof size, FileFsFullSizeInformation) < 0)
        return false;
    bytes = static_cast<std::uint64_t>(size.TotalAllocationUnits.QuadPart) * size.SectorsPerAllocationUnit *
            size.BytesPerSector;
    return true;
}

bool rkPlatformFolder::unusedBytes(std::uint64_t& bytes) const
{
    if (!isOpen()) return false;
    FILE_FS_FULL_SIZE_INFORMATION size{};
    IO_STATUS_BLOCK status{};
    if (::NtQueryVolumeInformationFile(asHandle(handle_), &status, &size, sizeof size, FileFsFullSizeInformation) < 0)
        return false;
    bytes = static_cast<std::uint64_t>(size.ActualAvailableAllocationUnits.QuadPart) * size.SectorsPerAllocationUnit *
            size.BytesPerSector;
    return true;
}

bool rkPlatformFolder::tryLockExclusive() const
{
    if (!isOpen()) return false;
    if (lock_ != kNoHandle) return true;
    // The lock is a second open of the folder asking to add entries while sharing that right with
    // nobody: a second such open, from any process, is refused by the system. Ordinary opens of
    // the folder (listing it, working inside it) never ask for that right and are not disturbed.
    std::uint32_t error = 0;
    lock_ = openBelow(handle_, "", FILE_LIST_DIRECTORY | FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_DELETE, FILE_OPEN,
                      FILE_DIRECTORY_FILE, error);
    return lock_ != kNoHandle;
}
