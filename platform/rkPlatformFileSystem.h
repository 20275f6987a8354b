#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class rkPlatformFolder;

// Paths, free space and whole-file copies: the file-system services the tool needs beyond
// single files and open folders.
namespace rkPlatformFileSystem {

// Whether a file or folder of that name exists, with one trailing separator ignored. A link
// counts as an entry of its own and is never followed. An empty path exists nowhere.
bool pathExists(const std::string& path);
// The folder or file path names, as an absolute path without links, "." or ".."; false when it
// does not exist.
bool canonicalPath(const std::string& path, std::string& canonical);
// Bytes free on the volume holding path that the calling user may use (quotas honoured).
bool freeBytesAvailable(const std::string& path, std::uint64_t& bytes);
// Which file system (volume) holds path: two paths with the same id share their free space.
bool deviceId(const std::string& path, std::uint64_t& id);
// What a file or folder is, whatever path names it: its volume and its number on that volume (the
// device and inode on POSIX, the volume serial number and file index on Windows).
struct Identity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;

    auto operator<=>(const Identity&) const = default;
};
// The identity of what path names, links along it and at its end resolved.
bool identity(const std::string& path, Identity& id);
// The identity of an open folder, whatever its path names by now.
bool identity(const rkPlatformFolder& folder, Identity& id);
// The identities of the folder path names (links along it resolved) and of every folder above it,
// nearest first, up to the root of all. Where a mount shows only part of its file system (a bind
// mount of a folder), the folders above that part follow as far as another mount of the same file
// system shows them: a folder is placed by what holds it, whatever path reaches it. False when
// path names no folder.
bool folderAncestry(const std::string& path, std::vector<Identity>& folders);
// The identity of what a stream writes to (the file or pipe stdout was redirected to); false for
// what has none (a Windows console).
bool identity(std::FILE* stream, Identity& id);
// Copies the file `sourceName` of one folder to `destinationName` of another, replacing whatever
// entry stands there; neither name is followed if it is a link. The copy runs in chunks with
// write-behind, reads what is on the source drive, and returns once the copy is on the
// destination drive; it gives up, returning false, as soon as stop reads true.
bool copyFile(const rkPlatformFolder& sourceFolder, const std::string& sourceName,
              const rkPlatformFolder& destinationFolder, const std::string& destinationName,
              const std::atomic<bool>* stop = nullptr);
// The same by paths whose folder parts are taken as they are.
bool copyFile(const std::string& source, const std::string& destination, const std::atomic<bool>* stop = nullptr);

}  // namespace rkPlatformFileSystem
