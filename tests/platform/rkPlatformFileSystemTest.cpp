#include "platform/rkPlatformFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/rkPlatformPath.h"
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
    EXPECT_EQ(pfs::pathExists(dir + "\\"), rkPlatformPath::isSeparator('\\'))
        << "a backslash is part of a name on POSIX and a separator on Windows";
    EXPECT_TRUE(pfs::pathExists((folder.path() / "file").string())) << "a file counts too";
    EXPECT_FALSE(pfs::pathExists((folder.path() / "nothing").string()));
    EXPECT_FALSE(pfs::pathExists(""));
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
