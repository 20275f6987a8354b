#include "platform/rkPlatformFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/rkTestFolder.h"

namespace fs = std::filesystem;
namespace pfs = rkPlatformFileSystem;

TEST(rkPlatformFileSystem, PathExistsIgnoresOneTrailingSeparator)
{
    rkTestFolder folder;
    fs::create_directory(folder.path() / "dir");
    writeWholeFile(folder.path() / "file", "x");
    const std::string dir = (folder.path() / "dir").string();

    EXPECT_TRUE(pfs::pathExists(dir));
    EXPECT_TRUE(pfs::pathExists(dir + "/"));
    EXPECT_TRUE(pfs::pathExists(dir + "\\") == pfs::pathExists(dir));
    EXPECT_TRUE(pfs::pathExists((folder.path() / "file").string())) << "a file counts too";
    EXPECT_FALSE(pfs::pathExists((folder.path() / "nothing").string()));
    EXPECT_FALSE(pfs::pathExists(""));
}

TEST(rkPlatformFileSystem, ListsEntriesWithoutFollowingLinks)
{
    rkTestFolder outside;
    rkTestFolder folder;
    fs::create_directory(folder.path() / "sub");
    writeWholeFile(folder.path() / "f", "x");
    fs::create_directory_symlink(outside.path(), folder.path() / "link");

    std::vector<pfs::Entry> entries;
    ASSERT_TRUE(pfs::listDirectory(folder.path().string(), entries));
    std::map<std::string, pfs::EntryKind> kinds;
    for (const auto& e : entries) kinds[e.name] = e.kind;
    EXPECT_EQ(kinds.size(), 3u);
    EXPECT_EQ(kinds["sub"], pfs::EntryKind::directory);
    EXPECT_EQ(kinds["f"], pfs::EntryKind::file);
    EXPECT_EQ(kinds["link"], pfs::EntryKind::link);

    EXPECT_FALSE(pfs::listDirectory((folder.path() / "link").string(), entries))
        << "a link is never entered as a folder";
}

TEST(rkPlatformFileSystem, CopyReplacesTheDestinationAndStopsOnRequest)
{
    rkTestFolder folder;
    const auto source = folder.path() / "source";
    const auto destination = folder.path() / "destination";
    writeWholeFile(source, std::string(3 << 20, 'a'));
    writeWholeFile(destination, "old and longer than nothing");

    ASSERT_TRUE(pfs::copyFile(source.string(), destination.string()));
    EXPECT_EQ(readWholeFile(destination), readWholeFile(source));

    std::atomic<bool> stop{true};
    EXPECT_FALSE(pfs::copyFile(source.string(), destination.string(), &stop));
    EXPECT_FALSE(pfs::copyFile((folder.path() / "missing").string(), destination.string()));
}

TEST(rkPlatformFileSystem, FreeSpaceOfAnExistingAndAMissingFolder)
{
    rkTestFolder folder;
    std::uint64_t bytes = 0;
    EXPECT_TRUE(pfs::freeBytesAvailable(folder.root(), bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(pfs::freeBytesAvailable((folder.path() / "gone/").string(), bytes));
}
