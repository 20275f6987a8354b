#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// An open folder that names below it are resolved against. Everything the tool does inside its
// test-data folder goes through these handles, so that an entry swapped for a link after it was
// looked at is never followed: a child is entered only when it is a real folder of the same mount
// as its parent, never a link and never another file system or a bind mount.
class rkPlatformFolder {
public:
    enum class EntryKind { file, directory, link, other };
    struct Entry {
        std::string name;
        EntryKind kind;
        // Lies on another mount than this folder (a mount point, a bind-mounted file or folder).
        bool foreignMount;
    };

    rkPlatformFolder() = default;
    ~rkPlatformFolder();
    rkPlatformFolder(rkPlatformFolder&& other) noexcept;
    rkPlatformFolder& operator=(rkPlatformFolder&& other) noexcept;
    rkPlatformFolder(const rkPlatformFolder&) = delete;
    rkPlatformFolder& operator=(const rkPlatformFolder&) = delete;

    // Opens a folder by its whole path, links along it resolved: the drive root as the user chose
    // it. Nothing below it is ever reached that way. The root of a drive held for a test opens as
    // the folder that was held (rkPlatformHeldRoots).
    bool openPath(const std::string& path);
    // A second open of the folder another object holds open, whatever its path names by now.
    bool reopen(const rkPlatformFolder& other);
    // Opens the folder holding the last entry of path as openPath does and gives that entry's
    // name, which is left for the caller to treat without following it.
    bool openParent(const std::string& path, std::string& name);
    // Opens the entry `name` of parent as a folder: false for a link, a file or a folder of another
    // mount. With create, the folder is made first where no entry of that name exists.
    bool openChild(const rkPlatformFolder& parent, const std::string& name, bool create);
    // Walks down from `from` through each of `names` in turn as openChild does and opens the last.
    bool openDescendant(const rkPlatformFolder& from, std::span<const std::string> names, bool create);
    void close();
    bool isOpen() const { return handle_ != kNoHandle; }

    // What the entry is, never following it; false when there is none.
    bool entry(const std::string& name, Entry& found) const;
    // The entries without "." and "..", in the order the file system gives them.
    bool list(std::vector<Entry>& entries) const;
    // Removes the entry itself when it is not a folder (a link goes, never what it points to).
    bool removeFile(const std::string& name) const;
    // Removes an empty folder.
    bool removeFolder(const std::string& name) const;
    // Gives this folder's owner write and search rights where its mode stops a removal inside it.
    bool makeWritable() const;
    // Bytes free on this folder's file system that the calling user may use.
    bool freeBytes(std::uint64_t& bytes) const;
    // The size of this folder's file system.
    bool totalBytes(std::uint64_t& bytes) const;
    // Bytes no file holds on this folder's file system, those kept back for the system included:
    // what tells how far the drive has filled up.
    bool unusedBytes(std::uint64_t& bytes) const;
    // An exclusive lock on the folder itself, held until close(); false when another open holds it.
    // It writes nothing, so it survives whatever happens to the folder's contents.
    bool tryLockExclusive() const;

    // The operating system's handle (a descriptor or a HANDLE), for the file layer.
    std::intptr_t handle() const { return handle_; }

private:
    static constexpr std::intptr_t kNoHandle = -1;

    bool adopt(std::intptr_t handle);

    std::intptr_t handle_ = kNoHandle;
    // Where a folder is locked by a second open of it (Windows), that open; POSIX locks handle_.
    mutable std::intptr_t lock_ = kNoHandle;
    std::uint64_t device_ = 0;   // the volume: device number or volume serial number
    std::uint64_t mountId_ = 0;  // the mount, where the system tells mounts of one volume apart
};
