#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Folders, entries, free space and whole-file copies: the file-system services the product
// needs beyond single files.
namespace rkPlatformFileSystem {

enum class EntryKind { file, directory, link };

struct Entry {
    std::string name;
    EntryKind kind;
};

// Creates one folder level; the result only says whether this call made it.
bool createDirectory(const std::string& path);
// Whether a file or folder of that name exists, with one trailing separator ignored. A link
// counts as an entry of its own and is never followed. An empty path exists nowhere.
bool pathExists(const std::string& path);
// The entries of a folder without "." and "..", in the order the file system gives them. A link
// in the folder's place is never entered, whatever separators follow its name; the result is false.
bool listDirectory(const std::string& path, std::vector<Entry>& entries);
// Removes a file or a link (never what a link points to).
bool removeFile(const std::string& path);
bool removeDirectory(const std::string& path);
// Makes an entry writable by its owner, where a read-only mark stops its removal.
bool makeWritable(const std::string& path);
// Bytes free on the volume holding path that the calling user may use (quotas honoured).
bool freeBytesAvailable(const std::string& path, std::uint64_t& bytes);
// Which file system (volume) holds path: two paths with the same id share their free space.
bool deviceId(const std::string& path, std::uint64_t& id);
// Copies source onto destination, replacing a file that is there. The copy runs in chunks and
// gives up, returning false, as soon as stop reads true.
bool copyFile(const std::string& source, const std::string& destination,
              const std::atomic<bool>* stop = nullptr);

}  // namespace rkPlatformFileSystem
