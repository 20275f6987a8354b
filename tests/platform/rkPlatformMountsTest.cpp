/*
 * Checks that separate ways of asking for a mount id agree, and that the id leads to the right row
 * of the mount table. Entries are named relative to one open folder handle, and the empty name
 * stands for that folder itself. The bind mount is made before anything is asked, so both the ids
 * and the table already include it.
 */
#include "platform/rkPlatformMounts_linux.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/rkTestFolder.h"
#include "support/rkTestMount.h"

namespace fs = std::filesystem;
namespace mounts = rkPlatformMounts;

// Kernels before statx's mount id are asked through /proc and file handles: each way names the
// same mount for a folder, a file and a sub-folder, and another one for a bind mount inside.
TEST(rkPlatformMounts, EveryWayOfAskingNamesTheSameMount)
{
    rkTestFolder folder, outside;
    fs::create_directory(folder.path() / "sub");
    writeWholeFile(folder.path() / "file", "x");
    fs::create_directory(folder.path() / "mounted");
    rkTestBindMount bind(outside.path().string(), (folder.path() / "mounted").string());

    const int handle = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(handle, 0);
    const auto asked = [&](const char* name) {
        // openat refuses an empty name, so the folder itself is duplicated instead, which also
        // gives a descriptor that can be closed like the others. O_NOFOLLOW with O_PATH would name
        // a link itself, not its target.
        const int entry = name[0] ? ::openat(handle, name, O_PATH | O_NOFOLLOW | O_CLOEXEC) : ::dup(handle);
        // Has to be read before the close, because the fdinfo entry exists only as long as the
        // descriptor is open.
        const std::uint64_t fromFdInfo = mounts::mountIdFromFdInfo(entry);
        ::close(entry);
        return std::vector<std::uint64_t>{mounts::mountIdFromStatx(handle, name), fromFdInfo,
                                          mounts::mountIdFromHandle(handle, name), mounts::mountIdOf(handle, name)};
    };
    const std::uint64_t own = mounts::mountIdFromStatx(handle, "");
    // Otherwise four answers of zero would pass below as agreement.
    ASSERT_NE(own, 0u);
    for (const char* name : {"", "sub", "file"})
        EXPECT_EQ(asked(name), std::vector<std::uint64_t>(4, own)) << "'" << name << "'";

    const std::vector<mounts::Mount> table = mounts::all();
    EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](const auto& m) { return m.id == own; }));
    if (bind.available()) {
        const std::uint64_t other = mounts::mountIdFromStatx(handle, "mounted");
        EXPECT_NE(other, own);
        EXPECT_EQ(asked("mounted"), std::vector<std::uint64_t>(4, other));
        const std::vector<mounts::Mount> now = mounts::all();
        const auto shown = std::find_if(now.begin(), now.end(), [&](const auto& m) { return m.id == other; });
        ASSERT_NE(shown, now.end());
        EXPECT_EQ(shown->point, (folder.path() / "mounted").string());
        // The root of a bind mount is the source's path inside its own file system, which may lack
        // the leading part seen from here, so only the last name is compared.
        EXPECT_TRUE(shown->root.ends_with(outside.path().filename().string())) << shown->root;
    }
    ::close(handle);
}
