#include <gtest/gtest.h>

#include <filesystem>

#include "drives/rkDriveLocks.h"
#include "platform/rkPlatformFileSystem.h"
#include "platform/rkPlatformFolder.h"
#include "support/rkTestFolder.h"
#include "support/rkTestLink.h"

namespace fs = std::filesystem;

// A copy whose source and destination are one folder, or a plan naming it twice, holds it once:
// the second spelling is the drive the set holds already, not another test's.
TEST(rkDriveLocks, OneFolderUnderTwoSpellingsIsHeldOnce)
{
    rkTestFolder drive;
    std::vector<std::string> spellings = {drive.root(), drive.path().string() + "/./"};
    if (linksCanBeMade()) {
        fs::create_directory_symlink(drive.path(),
                                     drive.path().parent_path() / (drive.path().filename().string() + "-link"));
        spellings.push_back(drive.path().string() + "-link");
    }
    {
        rkDriveLocks locks;
        for (const auto& spelling : spellings) {
            EXPECT_TRUE(locks.lock(spelling)) << spelling;
            EXPECT_TRUE(locks.holds(spelling)) << spelling;
            EXPECT_TRUE(locks.unchanged(spelling)) << spelling;
        }
        rkDriveLocks otherTest;
        for (const auto& spelling : spellings)
            EXPECT_FALSE(otherTest.lock(spelling)) << spelling << ": held by the first test";
    }
    rkDriveLocks afterwards;
    EXPECT_TRUE(afterwards.lock(drive.root())) << "the first set let go of the drive when it went";
    if (spellings.size() > 2) fs::remove(spellings.back());
}

#if !defined(_WIN32)
// A drive whose mount point comes to name another folder (unmounted, or another drive mounted
// there) is still opened as the folder that was locked, and the change is told.
TEST(rkDriveLocks, AHeldRootOpensAsTheLockedFolderWhateverItsPathNamesNow)
{
    rkTestFolder parent;
    const fs::path root = parent.path() / "drive";
    const fs::path moved = parent.path() / "moved";
    fs::create_directory(root);
    rkPlatformFileSystem::Identity locked, now, opened;
    ASSERT_TRUE(rkPlatformFileSystem::identity(root.string(), locked));
    rkDriveLocks locks;
    ASSERT_TRUE(locks.lock(root.string() + "/"));
    fs::rename(root, moved);
    fs::create_directory(root);
    ASSERT_TRUE(rkPlatformFileSystem::identity(root.string(), now));
    ASSERT_NE(now, locked);

    EXPECT_FALSE(locks.unchanged(root.string() + "/"));
    for (const std::string& spelling : {root.string(), root.string() + "/"}) {
        rkPlatformFolder folder;
        ASSERT_TRUE(folder.openPath(spelling)) << spelling;
        ASSERT_TRUE(rkPlatformFileSystem::identity(folder, opened));
        EXPECT_EQ(opened, locked) << spelling << " opens as the folder that was locked";
    }

    locks.releaseAll();
    rkPlatformFolder folder;
    ASSERT_TRUE(folder.openPath(root.string()));
    ASSERT_TRUE(rkPlatformFileSystem::identity(folder, opened));
    EXPECT_EQ(opened, now) << "once released, the path is taken as it is again";
}
#endif
