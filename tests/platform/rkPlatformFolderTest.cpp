/*
 * Exercises rkPlatformFolder against real folders, links and mounts made on the test machine. A
 * folder object is opened by path first, and then serves as the parent through which single
 * entries are looked up and children are opened. The checks centre on what must stay outside:
 * links, other mounts, and names that lead elsewhere. Where links, mounts or an overlay cannot be
 * had, a test skips itself, in one case only after the checks that do not need them.
 */
#include "platform/rkPlatformFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/rkTestFolder.h"
#include "support/rkTestLink.h"
#include "support/rkTestMount.h"

namespace fs = std::filesystem;
using Kind = rkPlatformFolder::EntryKind;

TEST(rkPlatformFolder, ListsEntriesWithoutFollowingLinks)
{
    if (!linksCanBeMade()) GTEST_SKIP() << kNoLinks;
    rkTestFolder outside, folder;
    fs::create_directory(folder.path() / "sub");
    writeWholeFile(folder.path() / "f", "x");
    fs::create_directory_symlink(outside.path(), folder.path() / "link");

    rkPlatformFolder open;
    ASSERT_TRUE(open.openPath(folder.path().string()));
    std::vector<rkPlatformFolder::Entry> entries;
    ASSERT_TRUE(open.list(entries));
    // Keyed by name, so the comparison holds in whatever order the folder returns its entries.
    std::map<std::string, Kind> kinds;
    for (const auto& e : entries) kinds[e.name] = e.kind;
    EXPECT_EQ(kinds, (std::map<std::string, Kind>{{"f", Kind::file}, {"link", Kind::link}, {"sub", Kind::directory}}));
}

TEST(rkPlatformFolder, AChildIsEnteredOnlyAsARealFolderOfTheSameMount)
{
    if (!linksCanBeMade()) GTEST_SKIP() << kNoLinks;
    rkTestFolder outside, folder;
    fs::create_directory(folder.path() / "real");
    fs::create_directory_symlink(outside.path(), folder.path() / "link");
    writeWholeFile(folder.path() / "file", "x");
    fs::create_directory(folder.path() / "mounted");
    // Whether the bind took is asked only near the end, so the link and name checks above that
    // still run without root.
    rkTestBindMount bind(outside.path().string(), (folder.path() / "mounted").string());

    rkPlatformFolder parent, child;
    ASSERT_TRUE(parent.openPath(folder.path().string()));
    EXPECT_TRUE(child.openChild(parent, "real", false));
    // The last two names lead to a real folder, yet not to a direct child: "real/.." is the parent
    // itself again. With create off, "missing" must fail rather than be made.
    for (const char* name : {"link", "file", "missing", "..", "real/.."})
        EXPECT_FALSE(child.openChild(parent, name, false)) << name;
    EXPECT_FALSE(child.openChild(parent, "link", true)) << "create never turns a link into a way in";
    EXPECT_TRUE(fs::is_empty(outside.path()));

    EXPECT_TRUE(child.openChild(parent, "made", true));
    // symlink_status does not follow links, so a link to a folder under this name would fail here.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder.path() / "made")));

    if (!bind.available()) GTEST_SKIP() << "bind mounts need root";
    rkPlatformFolder::Entry entry;
    ASSERT_TRUE(parent.entry("mounted", entry));
    EXPECT_TRUE(entry.foreignMount) << "a bind mount of the same file system is another mount";
    EXPECT_FALSE(child.openChild(parent, "mounted", false));
}

TEST(rkPlatformFolder, ALockOnTheFolderKeepsASecondOneOut)
{
    rkTestFolder folder;
    rkPlatformFolder first, second;
    ASSERT_TRUE(first.openPath(folder.path().string()));
    ASSERT_TRUE(second.openPath(folder.root()));
    EXPECT_TRUE(first.tryLockExclusive());
    // Both handles belong to one process, so the lock has to belong to the open handle. A lock
    // held per process would let the second one in.
    EXPECT_FALSE(second.tryLockExclusive());
    fs::remove_all(folder.path() / "anything");
    first.close();
    EXPECT_TRUE(second.tryLockExclusive()) << "the lock goes with the handle";
    EXPECT_TRUE(fs::is_empty(folder.path())) << "locking wrote nothing";
}

TEST(rkPlatformFolder, TellsTheSizeOfItsFileSystemBesideItsFreeSpace)
{
    rkTestMount mount("size=64m");
    if (!mount.available()) GTEST_SKIP() << "needs root to mount a small file system";
    writeWholeFile(fs::path(mount.root()) / "f", std::string(4 << 20, 'x'));
    rkPlatformFolder open;
    ASSERT_TRUE(open.openPath(mount.root()));
    std::uint64_t total = 0, free = 0;
    ASSERT_TRUE(open.totalBytes(total));
    ASSERT_TRUE(open.freeBytes(free));
    // The sizes are exact, not rounded: 64 << 20 is 67108864 bytes in total, and the 4 MiB file
    // leaves 60 << 20, which is 62914560.
    EXPECT_EQ(total, 64ull << 20);
    EXPECT_EQ(free, (64ull - 4) << 20) << "a file fills its space, the size stays";
    EXPECT_FALSE(rkPlatformFolder().totalBytes(total)) << "a folder not open tells nothing";
}

#if !defined(_WIN32)  // overlays and device numbers are Linux's
#include <sys/stat.h>

// An overlay whose layers lie on two file systems gives its files the device numbers of the
// layers, not the overlay's own: they are still entries of the folder's mount, and a bind mount
// inside it is still another.
TEST(rkPlatformFolder, AnOverlaysFilesAreOfItsMountAndABindMountInsideIsNot)
{
    rkTestOverlayMount overlay;
    if (!overlay.available()) GTEST_SKIP() << "needs root and overlay support";
    rkTestFolder outside;
    writeWholeFile(outside.path() / "keep", "x");
    fs::create_directory(overlay.path() / "sub");
    writeWholeFile(overlay.path() / "sub" / "file", "x");
    fs::create_directory(overlay.path() / "mounted");
    rkTestBindMount bind(outside.path().string(), (overlay.path() / "mounted").string());
    // The overlay has already shown that mounting works here, so a bind that fails is a failed
    // test and no longer a reason to skip.
    ASSERT_TRUE(bind.available());
    struct stat folderStat, fileStat;
    ASSERT_EQ(::stat((overlay.path() / "sub").c_str(), &folderStat), 0);
    ASSERT_EQ(::stat((overlay.path() / "sub" / "file").c_str(), &fileStat), 0);
    // Without this difference the test would prove little: a plain comparison of device numbers
    // would then also call the file an entry of the same mount.
    ASSERT_NE(folderStat.st_dev, fileStat.st_dev) << "the overlay shows what it is made to show";

    rkPlatformFolder root, sub, mounted;
    ASSERT_TRUE(root.openPath(overlay.root()));
    ASSERT_TRUE(sub.openChild(root, "sub", false));
    rkPlatformFolder::Entry entry;
    ASSERT_TRUE(sub.entry("file", entry));
    EXPECT_FALSE(entry.foreignMount);
    ASSERT_TRUE(root.entry("mounted", entry));
    EXPECT_TRUE(entry.foreignMount);
    EXPECT_FALSE(mounted.openChild(root, "mounted", false));
    // The refused open neither added to nor removed from what lies behind the bind mount.
    EXPECT_EQ(filesBelow(outside.path()), std::vector<std::string>{"keep"});
}
#endif
