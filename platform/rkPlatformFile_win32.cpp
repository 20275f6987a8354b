#include "platform/rkPlatformFile.h"

#include <windows.h>
#include <winternl.h>

#include <atomic>
#include <system_error>

#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformPath.h"
#include "platform/rkPlatformWin32_win32.h"

using namespace rkPlatformWin32;

namespace {

std::atomic<std::uint64_t> cacheDropCount{0};

[[noreturn]] void throwError(const char* what, DWORD error)
{
    throw std::system_error(static_cast<int>(error), std::system_category(), what);
}

HANDLE asHandle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

bool isPlainName(const std::string& name)
{
    if (name.empty()) return false;
    for (const char c : name)
        if (rkPlatformPath::isSeparator(c) || c == ':') return false;
    return true;
}

}  // namespace

rkPlatformFile::~rkPlatformFile()
{
    closeHandle(handle_);
}

bool rkPlatformFile::open(const rkPlatformFolder& folder, const std::string& name, Mode mode)
{
    if (isOpen() || !folder.isOpen() || !isPlainName(name)) return false;
    const bool writing = mode == Mode::createForWrite;
    // Whatever stands at the name (an old file, a link, a hard link to someone else's file) is
    // replaced, never written through: it goes first, and the new file must be new. Share mode 0
    // is "not shared"; readers share with readers only, which keeps the tool's writers out.
    if (writing) folder.removeFile(name);
    std::uint32_t error = 0;
    const std::intptr_t handle = writing ? openBelow(folder.handle(), name, GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0,
                                                     FILE_CREATE, FILE_NON_DIRECTORY_FILE, error)
                                         : openBelow(folder.handle(), name, GENERIC_READ, FILE_SHARE_READ, FILE_OPEN,
                                                     FILE_NON_DIRECTORY_FILE, error);
    if (handle == kNoHandle) return false;
    const Identity id = identify(handle);
    if (!id.found || isReparsePoint(id.attributes)) {
        closeHandle(handle);
        return false;
    }
    handle_ = handle;
    return true;
}

void rkPlatformFile::write(const void* data, std::size_t size)
{
    if (!isOpen()) throwError("write", ERROR_INVALID_HANDLE);
    const auto* in = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD part = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(asHandle(handle_), in, part, &written, nullptr)) throwError("write", ::GetLastError());
        if (written != part) throwError("short write", ERROR_DISK_FULL);
        in += part;
        size -= part;
    }
}

// Gathered writes need unbuffered, page-aligned files on Windows: each piece is its own call.
void rkPlatformFile::write(const Piece* pieces, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) write(pieces[i].data, pieces[i].size);
}

std::size_t rkPlatformFile::read(void* data, std::size_t size)
{
    if (!isOpen()) throwError("read", ERROR_INVALID_HANDLE);
    auto* out = static_cast<char*>(data);
    std::size_t total = 0;
    while (total < size) {
        const std::size_t left = size - total;
        const DWORD part = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD got = 0;
        if (!::ReadFile(asHandle(handle_), out + total, part, &got, nullptr)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF) break;
            throwError("read", error);
        }
        if (got == 0) break;
        total += got;
    }
    return total;
}

// Windows cannot start the write of a range on its own; the range goes when it is waited for.
void rkPlatformFile::startWriteBack(std::uint64_t, std::uint64_t)
{
    if (!isOpen()) throwError("write-back", ERROR_INVALID_HANDLE);
}

// Windows flushes whole files only, so a wait for part of one would flush the rest again.
std::uint64_t rkPlatformFile::writeBackPieceBytes()
{
    return 0;
}

// Flushing the file stores every range written so far, this one among them, on the drive.
void rkPlatformFile::finishWriteBack(std::uint64_t, std::uint64_t)
{
    sync();
}

bool rkPlatformFile::preallocate(std::uint64_t bytes)
{
    if (!isOpen()) throwError("preallocate", ERROR_INVALID_HANDLE);
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(bytes);
    if (!::SetFileInformationByHandle(asHandle(handle_), FileAllocationInfo, &allocation, sizeof allocation)) {
        const DWORD error = ::GetLastError();
        // A file system (or a system, as Wine) that has no such call cannot reserve space this way.
        if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_PARAMETER ||
            error == ERROR_CALL_NOT_IMPLEMENTED)
            return false;
        throwError("preallocate", error);
    }
    // The clusters stay reserved only below the end of the file: the end moves up to them, while
    // the valid data length stays at 0, so nothing is written.
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(bytes);
    if (!::SetFileInformationByHandle(asHandle(handle_), FileEndOfFileInfo, &end, sizeof end))
        throwError("preallocate", ::GetLastError());
    return true;
}

void rkPlatformFile::sync()
{
    if (!isOpen()) throwError("sync", ERROR_INVALID_HANDLE);
    if (!::FlushFileBuffers(asHandle(handle_))) {
        const DWORD error = ::GetLastError();
        // A handle that cannot be flushed (a read-only one) has nothing to store.
        if (error != ERROR_ACCESS_DENIED && error != ERROR_INVALID_FUNCTION) throwError("sync", error);
    }
}

// Opening a file without buffering makes the system purge the file's cached pages first.
void rkPlatformFile::dropCache()
{
    if (!isOpen()) return;
    cacheDropCount.fetch_add(1, std::memory_order_relaxed);
    std::uint32_t error = 0;
    closeHandle(openBelow(handle_, "", GENERIC_READ, FILE_SHARE_READ, FILE_OPEN,
                          FILE_NON_DIRECTORY_FILE | FILE_NO_INTERMEDIATE_BUFFERING, error));
}

void rkPlatformFile::close()
{
    if (!isOpen()) return;
    const HANDLE handle = asHandle(handle_);
    handle_ = kNoHandle;
    if (!::CloseHandle(handle)) throwError("close", ::GetLastError());
}

std::uint64_t rkPlatformFile::cacheDrops()
{
    return cacheDropCount.load(std::memory_order_relaxed);
}

// Windows opens "not shared" by the share mode of the open itself; there is no separate lock call.
void rkPlatformFile::setLockCall(LockCall)
{}
