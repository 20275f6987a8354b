/*
 * Converts text between UTF-8 and UTF-16, opens names relative to an open folder handle and reads
 * what an open handle refers to. Handles travel as integers and are cast back to HANDLE just
 * before a system call; openBelow returns one that can go to identify and at the end to
 * closeHandle. The only state shared between calls is the identify hook, an atomic, so it can be
 * swapped while other threads identify.
 */
#include "platform/rkPlatformWin32_win32.h"

#include <windows.h>
#include <winternl.h>

#include <atomic>

#include "platform/rkPlatformPath.h"

namespace rkPlatformWin32 {

namespace {
std::atomic<IdentifyHook> identifyHook{nullptr};
}

std::wstring wide(std::string_view utf8)
{
    if (utf8.empty()) return {};
    // The first call has no output buffer and returns the length needed; the second fills a string
    // of that size. With an explicit source length no terminator is counted.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

std::string utf8(std::wstring_view text)
{
    if (text.empty()) return {};
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

std::intptr_t openBelow(std::intptr_t folder, std::string_view name, std::uint32_t access, std::uint32_t share,
                        std::uint32_t disposition, std::uint32_t options, std::uint32_t& error)
{
    std::wstring wideName = wide(name);
    UNICODE_STRING objectName;
    objectName.Buffer = wideName.data();
    // UNICODE_STRING lengths count bytes, so a three-letter name gives 6. The buffer belongs to
    // wideName, which must outlive the NtCreateFile call.
    objectName.Length = static_cast<USHORT>(wideName.size() * sizeof(wchar_t));
    objectName.MaximumLength = objectName.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, reinterpret_cast<HANDLE>(folder),
                               nullptr);
    IO_STATUS_BLOCK status{};
    HANDLE handle = nullptr;
    // FILE_SYNCHRONOUS_IO_NONALERT requires SYNCHRONIZE access, so it is added whatever the caller
    // asked for.
    const NTSTATUS result =
        ::NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                       disposition, options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (result < 0) {
        error = ::RtlNtStatusToDosError(result);
        return kNoHandle;
    }
    error = 0;
    return reinterpret_cast<std::intptr_t>(handle);
}

Identity identify(std::intptr_t handle)
{
    Identity id;
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == kNoHandle || !::GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), &info)) return id;
    id.found = true;
    id.attributes = info.dwFileAttributes;
    id.volume = info.dwVolumeSerialNumber;
    // High part 5 and low part 7 give 5 * 2^32 + 7 = 21474836487. Without the cast the shift would
    // be done in 32 bits.
    id.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    // Runs last, so that nothing overwrites the hook's changes, and not at all for a handle that
    // could not be read.
    if (const IdentifyHook hook = identifyHook.load(std::memory_order_acquire)) hook(handle, id);
    return id;
}

void setIdentifyHook(IdentifyHook hook)
{
    identifyHook.store(hook, std::memory_order_release);
}

bool isReparsePoint(std::uint32_t attributes)
{
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool isDirectory(std::uint32_t attributes)
{
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void closeHandle(std::intptr_t handle)
{
    if (handle != kNoHandle) ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

std::string withoutTrailingSeparator(std::string path)
{
    // "C:\data\" loses its last character, while a lone "\" is kept by the size test.
    const bool driveRoot = path.size() == 3 && path[1] == ':';
    if (!driveRoot && path.size() > 1 && rkPlatformPath::isSeparator(path.back())) path.pop_back();
    return path;
}

}  // namespace rkPlatformWin32
