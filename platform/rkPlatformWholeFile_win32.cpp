/*
 * Writes a report on Windows, either in place or through a temporary file renamed over the target.
 * refusal() judges the target beforehand without writing to it; write() classifies it again with
 * kindOf() and picks the route. The reason for a failure travels in `error`, which write() clears
 * first and the later steps test to decide whether to go on. Device names are turned away by
 * refusal() alone, so it has to be asked before write().
 */
#include "platform/rkPlatformWholeFile.h"

#include <windows.h>

#include <cctype>
#include <system_error>

#include "platform/rkPlatformPath.h"
#include "platform/rkPlatformWin32_win32.h"

using namespace rkPlatformWin32;

namespace {

// Reads the thread's last error, so it must run before another API call, such as CloseHandle, can
// replace it.
std::string failure(const std::string& what)
{
    return what + ": " + std::system_category().message(static_cast<int>(::GetLastError()));
}

std::size_t lastSeparator(const std::string& path)
{
    // The test comes before the decrement, so the unsigned index ends at 0 without wrapping inside
    // the body, and an empty path yields npos.
    for (std::size_t i = path.size(); i-- > 0;)
        if (rkPlatformPath::isSeparator(path[i])) return i;
    return std::string::npos;
}

std::string folderOf(const std::string& path)
{
    const std::size_t cut = lastSeparator(path);
    // "r.txt" gives ".", while "C:r.txt" gives "C:.", the current folder of that drive.
    if (cut == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) + "." : ".";
    // A root keeps its separator, since "C:" alone would mean the drive's current folder:
    // "C:\r.txt" is cut at 2 and gives "C:\", whereas "C:\out\r.txt" is cut at 6 and gives
    // "C:\out".
    const bool atRoot = cut == 0 || path[cut - 1] == ':' || path[cut - 1] == '?';
    return path.substr(0, atRoot ? cut + 1 : cut);
}

// A watcher learns of progress piece by piece.
constexpr std::size_t kPieceBytes = 64 * 1024;

bool writeAll(HANDLE handle, const std::string& text, rkPlatformWholeFile::Progress* progress)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // Giving up is noticed between pieces only, not during a WriteFile that blocks. The error
        // set here is what the caller's failure() turns into text.
        if (progress && progress->givenUp()) {
            ::SetLastError(ERROR_CANCELLED);
            return false;
        }
        // 150000 bytes go out as 65536, 65536 and 18928; a short write just moves `done` by what
        // was taken.
        const std::size_t left = text.size() - done;
        DWORD written = 0;
        if (!::WriteFile(handle, text.data() + done, static_cast<DWORD>(left > kPieceBytes ? kPieceBytes : left),
                         &written, nullptr) ||
            written == 0)
            return false;
        done += written;
        if (progress) progress->step();
    }
    return true;
}

enum class Kind { none, regular, folder, device, other };

Kind kindOf(const std::string& path)
{
    if (path.empty()) return Kind::none;
    // Asks for attributes only, so nothing is changed and other users of the file are not shut
    // out. FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder at all. Links are followed, so
    // the kind is that of the file behind the link.
    const HANDLE handle =
        ::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // Covers every failed open, not just a missing entry.
    if (handle == INVALID_HANDLE_VALUE) return Kind::none;
    const Identity id = identify(reinterpret_cast<std::intptr_t>(handle));
    const DWORD type = ::GetFileType(handle);
    ::CloseHandle(handle);
    // Tested before the handle type, because a folder's handle also reports FILE_TYPE_DISK.
    if (id.found && isDirectory(id.attributes)) return Kind::folder;
    if (type == FILE_TYPE_CHAR) return Kind::device;
    return type == FILE_TYPE_DISK ? Kind::regular : Kind::other;
}

// A name in the device namespace that is not a path on a drive letter (\\.\PhysicalDrive0,
// \\.\C:, \\?\GLOBALROOT\Device\...) opens a disk, a volume or a port, which a report would
// write over.
bool namesDevice(const std::string& path)
{
    if (path.size() < 4 || !rkPlatformPath::isSeparator(path[0]) || !rkPlatformPath::isSeparator(path[1]) ||
        (path[2] != '.' && path[2] != '?') || !rkPlatformPath::isSeparator(path[3]))
        return false;
    const std::string rest = path.substr(4);
    // "\\?\C:\r.txt" leaves "C:\r.txt" and passes as a file path; "\\.\C:" leaves just "C:", too
    // short, and counts as a device.
    const bool onDriveLetter = rest.size() >= 3 && std::isalpha(static_cast<unsigned char>(rest[0])) &&
                               rest[1] == ':' && rkPlatformPath::isSeparator(rest[2]);
    const bool onShare = rest.size() >= 4 && (rest[0] == 'U' || rest[0] == 'u') && (rest[1] == 'N' || rest[1] == 'n') &&
                         (rest[2] == 'C' || rest[2] == 'c') && rkPlatformPath::isSeparator(rest[3]);
    return !onDriveLetter && !onShare;
}

// The read-only flag is what a file tells of its rights beforehand.
bool mayWrite(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the read-only one included, so it must be tested
    // first; a file whose attributes cannot be read is left for the open to judge.
    return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY);
}

bool writeInPlace(const std::string& target, const std::string& text, std::string& error,
                  rkPlatformWholeFile::Progress* progress)
{
    const HANDLE handle = ::CreateFileW(wide(target).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = failure("cannot open it");
        return false;
    }
    if (!writeAll(handle, text, progress)) error = failure("cannot write it");
    ::CloseHandle(handle);
    return error.empty();
}

// The temporary file is made new (CREATE_NEW never reuses an entry) and as itself
// (FILE_FLAG_OPEN_REPARSE_POINT never follows a link planted under its name); MoveFileExW then
// replaces the target's entry, a link there included, never what a link points to.
bool replaceWhole(const std::string& target, const std::string& text, std::string& error,
                  rkPlatformWholeFile::Progress* progress)
{
    const std::string folder = folderOf(target);
    // With process 4711, "C:\out\r.txt" gives the stem "C:\out\.r.txt.4711", and the first try is
    // "C:\out\.r.txt.4711.0.tmp". For a bare "r.txt", npos + 1 wraps to 0 and the whole name is
    // kept.
    const std::string stem = folder + (rkPlatformPath::isSeparator(folder.back()) ? "" : "\\") + "." +
                             target.substr(lastSeparator(target) + 1) + "." + std::to_string(::GetCurrentProcessId());
    std::string temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = stem + "." + std::to_string(attempt) + ".tmp";
        handle = ::CreateFileW(wide(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        // Only a name already taken is worth another number; any other error would repeat, so it
        // ends the loop with its code intact for failure().
        if (handle == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (handle == INVALID_HANDLE_VALUE) {
        error = failure("cannot create a file beside it");
        return false;
    }
    if (progress) {
        progress->step();
        if (!progress->noteTemporary(temporary)) {
            ::CloseHandle(handle);
            error = "given up";
            return false;
        }
    }
    LARGE_INTEGER size{};
    if (!writeAll(handle, text, progress))
        error = failure("cannot write it");
    else if (!::FlushFileBuffers(handle))
        error = failure("cannot sync it");
    else if (!::GetFileSizeEx(handle, &size) || static_cast<std::size_t>(size.QuadPart) != text.size())
        error = "it was not written whole";
    ::CloseHandle(handle);
    // The handle is closed by now, which the rename needs because the file was opened without
    // sharing. beginRename() is the last point where the watcher can stop the write; once it
    // returns true, the rename runs to its own end.
    if (error.empty() && progress) {
        progress->step();
        if (!progress->beginRename()) error = "given up";
    }
    if (error.empty() && !::MoveFileExW(wide(temporary).c_str(), wide(target).c_str(),
                                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = failure("cannot put it in place");
    if (error.empty()) {
        if (progress) progress->step();
        return true;
    }
    ::DeleteFileW(wide(temporary).c_str());
    // Forgets the name, so that a later giveUp() does not send the watcher after a file already
    // dealt with here.
    if (progress) progress->noteTemporary({});
    return false;
}

}  // namespace

namespace rkPlatformWholeFile {

std::string refusal(const std::string& target)
{
    // Comes first, so that a raw disk or port is refused by its name alone and never opened by
    // kindOf().
    if (namesDevice(target)) return "is a device, not a file";
    switch (kindOf(target)) {
        case Kind::folder:
            return "is a folder, not a file";
        case Kind::device:
            return "is a device, not a file";
        case Kind::other:
            return mayWrite(target) ? "" : "cannot be written: it is read-only";
        case Kind::none:
            if (!target.empty() && rkPlatformPath::isSeparator(target.back())) return "names a folder, not a file";
            break;
        case Kind::regular:
            if (!mayWrite(target)) return "cannot be written: it is read-only";
            break;
    }
    // Access rights are the system's to judge at the open itself; a missing folder is known now.
    const std::string folder = folderOf(target);
    // An existing regular file gets this check too, since its replacement is created in the same
    // folder.
    if (kindOf(folder) != Kind::folder) return "no such folder: " + folder;
    return {};
}

bool write(const std::string& target, const std::string& text, std::string& error, Progress* progress)
{
    error.clear();
    const Kind kind = kindOf(target);
    // A folder also goes this way and fails at the open, which lacks the flag folders need.
    if (kind != Kind::none && kind != Kind::regular) return writeInPlace(target, text, error, progress);
    return replaceWhole(target, text, error, progress);
}

}  // namespace rkPlatformWholeFile
