/*
 * Runs the file system helpers against real folders and files created for each test: existence,
 * copying, free space, and the identity of folders. Identity is what the later tests build on: two
 * paths are the same folder when their identities compare equal, and folderAncestry returns a list
 * of such identities starting with the folder itself. The helpers report failure by returning
 * false, and results come back through reference arguments. The bind mount part needs root and is
 * skipped without it.
 */
#include "platform/rkPlatformFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/rkPlatformPath.h"
#include "support/rkTestFolder.h"
#include "support/rkTestMount.h"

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
    // 3 MiB against the 27 bytes already at the destination, so equal contents afterwards show
    // that the old file was fully replaced.
    writeWholeFile(source, std::string(3 << 20, 'a'));
    writeWholeFile(destination, "old and longer than nothing");

    ASSERT_TRUE(pfs::copyFile(source.string(), destination.string()));
    EXPECT_EQ(readWholeFile(destination), readWholeFile(source));

    // Set before the call, so the copy has to notice the request without a second thread or any
    // timing. What the stopped copy leaves at the destination is not checked.
    std::atomic<bool> stop{true};
    EXPECT_FALSE(pfs::copyFile(source.string(), destination.string(), &stop));
    EXPECT_FALSE(pfs::copyFile((folder.path() / "missing").string(), destination.string()));
}

TEST(rkPlatformFileSystem, FreeSpaceOfAnExistingAndAMissingFolder)
{
    rkTestFolder folder;
    // Starts at zero so that a positive value can only have come from the call.
    std::uint64_t bytes = 0;
    EXPECT_TRUE(pfs::freeBytesAvailable(folder.root(), bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(pfs::freeBytesAvailable((folder.path() / "gone/").string(), bytes));
}

// Two spellings of one folder are one drive; two folders of one volume are two.
TEST(rkPlatformFileSystem, AFolderIsKnownByItselfWhateverPathNamesIt)
{
    rkTestFolder folder;
    fs::create_directories(folder.path() / "a" / "b");
    fs::create_directory(folder.path() / "c");
    const std::string a = (folder.path() / "a").string();
    pfs::Identity plain, trailing, roundabout, b, c, missing;
    ASSERT_TRUE(pfs::identity(a, plain));
    ASSERT_TRUE(pfs::identity(a + rkPlatformPath::kSeparator, trailing));
    // Joining paths does not resolve "..", so the string still holds "a/b/.." and the match with
    // plain has to come from the file system, not from comparing text.
    ASSERT_TRUE(pfs::identity((folder.path() / "a" / "b" / "..").string(), roundabout));
    ASSERT_TRUE(pfs::identity((folder.path() / "a" / "b").string(), b));
    ASSERT_TRUE(pfs::identity((folder.path() / "c").string(), c));
    EXPECT_EQ(plain, trailing);
    EXPECT_EQ(plain, roundabout);
    EXPECT_NE(plain, b);
    EXPECT_NE(plain, c);
    EXPECT_NE(b, c);
    // Since the volumes are equal, the difference between plain and c must lie in the rest of the
    // identity.
    EXPECT_EQ(plain.volume, c.volume) << "one volume holds them all";
    EXPECT_FALSE(pfs::identity((folder.path() / "nothing").string(), missing));
}

// The folders above a folder are those of its own file system, whatever path shows it: through a
// bind mount of it they are still there, beside the folders above the mount point.
TEST(rkPlatformFileSystem, AFoldersAncestryHoldsTheFoldersAboveItWhateverPathShowsIt)
{
    // drive holds the real tree, alias is the empty folder that b is later mounted on.
    rkTestFolder drive, alias;
    const fs::path b = drive.path() / "a" / "b";
    fs::create_directories(b);
    pfs::Identity self, a, top, aliasFolder;
    ASSERT_TRUE(pfs::identity(b.string(), self));
    ASSERT_TRUE(pfs::identity((drive.path() / "a").string(), a));
    ASSERT_TRUE(pfs::identity(drive.path().string(), top));
    // Searches the whole list, so apart from the first entry the tests do not depend on the order
    // of the ancestors.
    const auto holds = [](const std::vector<pfs::Identity>& folders, const pfs::Identity& id) {
        return std::find(folders.begin(), folders.end(), id) != folders.end();
    };

    std::vector<pfs::Identity> folders;
    ASSERT_TRUE(pfs::folderAncestry(b.string(), folders));
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders.front(), self);
    EXPECT_TRUE(holds(folders, a) && holds(folders, top));
    EXPECT_FALSE(pfs::folderAncestry((drive.path() / "missing").string(), folders));
    // The list still held the ancestry of b before this call, so being empty shows that a failure
    // clears it.
    EXPECT_TRUE(folders.empty());

    // Has to be read before the mount: afterwards the same path shows b, and the identity of the
    // covered folder could no longer be had from it.
    ASSERT_TRUE(pfs::identity(alias.path().string(), aliasFolder));
    // Declared after both folders, so it is destroyed before them.
    rkTestBindMount bind(b.string(), alias.path().string());
    if (!bind.available()) GTEST_SKIP() << "bind mounts need root";
    // The path now leads through alias, yet a and top must be found, as they lie above b in its
    // own file system.
    ASSERT_TRUE(pfs::folderAncestry(alias.root(), folders));
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders.front(), self) << "the alias is the folder it shows";
    EXPECT_TRUE(holds(folders, a)) << "the folder above it in its file system";
    EXPECT_TRUE(holds(folders, top));
    EXPECT_FALSE(holds(folders, aliasFolder)) << "the folder mounted over is not above what is shown there";
}
