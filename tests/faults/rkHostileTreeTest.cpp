#include <gtest/gtest.h>

#include <filesystem>

#include "drives/rkDriveConfig.h"
#include "drives/rkStorageSpace.h"
#include "support/rkTestFolder.h"

namespace fs = std::filesystem;

// The removal of old test data before every validation meets whatever earlier runs, crashes or
// other people left in the test-data folder. It must remove that folder and nothing else.
TEST(HostileTree, RemovalTakesTheTestDataAndNothingOutsideIt)
{
    rkTestFolder drive, outside;
    const fs::path root = drive.path() / "KorvelRecordingTest";

    // Read-only files and folders.
    fs::create_directories(root / "VideoStreams2Write/VC_Cam000_TestW/2016/04/05/14");
    writeWholeFile(root / "VideoStreams2Write/VC_Cam000_TestW/2016/04/05/14/2016040514_07_000.vit", "x");
    fs::permissions(root / "VideoStreams2Write/VC_Cam000_TestW/2016/04/05/14/2016040514_07_000.vit", fs::perms::owner_read);
    fs::permissions(root / "VideoStreams2Write/VC_Cam000_TestW/2016/04/05/14", fs::perms::owner_read | fs::perms::owner_exec);

    // Deep nesting, down to a path just inside the 2047-character limit.
    fs::path deep = root / "deep";
    while (deep.string().size() < 1900) deep /= "level";
    fs::create_directories(deep);
    writeWholeFile(deep / "file", "x");

    // Links to folders and files outside the tree, and a dangling one.
    writeWholeFile(outside.path() / "evidence.mp4", "recorded video");
    fs::create_directories(outside.path() / "cameras");
    writeWholeFile(outside.path() / "cameras/cam1.mp4", "recorded video");
    fs::create_directory_symlink(outside.path(), root / "linkToFolder");
    fs::create_directory_symlink(outside.path() / "cameras", deep / "linkDeepDown");
    fs::create_symlink(outside.path() / "evidence.mp4", root / "VideoStreams2Write/linkToFile");
    fs::create_symlink(outside.path() / "gone", root / "dangling");

    rkDriveConfig config;
    config.applySettings(drive.root(), 1, 64, false);
    writeWholeFile(drive.path() / "not-test-data.txt", "keep");
    EXPECT_EQ(rkStorageSpace::removeTestData(config), 1);

    EXPECT_FALSE(fs::exists(fs::symlink_status(root))) << "the whole test-data folder is gone";
    EXPECT_TRUE(fs::exists(drive.path() / "not-test-data.txt"));
    EXPECT_EQ(filesBelow(outside.path()), (std::vector<std::string>{"cameras/cam1.mp4", "evidence.mp4"}));
}

TEST(HostileTree, EntriesBeyondThePathLimitStayAndSoDoTheirFolders)
{
    rkTestFolder drive;
    const fs::path root = drive.path() / "KorvelRecordingTest";
    fs::path deep = root;
    while (deep.string().size() < 2100) deep /= "level";
    fs::create_directories(deep);
    writeWholeFile(root / "short.vit", "x");

    rkDriveConfig config;
    config.applySettings(drive.root(), 1, 64, false);
    rkStorageSpace::removeTestData(config);
    EXPECT_FALSE(fs::exists(root / "short.vit")) << "what can be removed is removed";
    EXPECT_TRUE(fs::exists(deep)) << "a path longer than 2047 characters is left alone";
}
