/*
 * Fills a drive's KorvelRecordingTest folder with awkward content, runs the removal of old test
 * data on it, and then checks both what had to go and what had to stay. Some tests call
 * rkStorageSpace::removeTestData directly and expect 1 when the whole folder is gone or -1 when
 * something in it remains. Others run a whole rkValidationWorker and judge the last code and stage
 * it reported. Recordings placed outside the folder show whether a link or mount was followed.
 * Tests that depend on links, mounts or an overlay skip themselves where these cannot be had.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "drives/rkDriveConfig.h"
#include "drives/rkDriveLocks.h"
#include "drives/rkStorageSpace.h"
#include "drives/rkTestMode.h"
#include "drives/rkUtilsFileSystem.h"
#include "drives/rkValidationLines.h"
#include "drives/rkValidationWorker.h"
#include "platform/rkPlatformPath.h"
#include "support/rkReportRecorder.h"
#include "support/rkTestFolder.h"
#include "support/rkTestLink.h"
#include "support/rkTestMount.h"

namespace fs = std::filesystem;

// The removal of old test data before every validation meets whatever earlier runs, crashes or
// other people left in the test-data folder. It must remove that folder and nothing else.
TEST(HostileTree, RemovalTakesTheTestDataAndNothingOutsideIt)
{
    if (!linksCanBeMade()) GTEST_SKIP() << kNoLinks;
    rkTestFolder drive, outside;
    const fs::path root = drive.path() / "KorvelRecordingTest";

    // Read-only files and folders.
    fs::create_directories(root / "VideoStreams2Write/VC_Cam000_TestW/2016/04/05/14");
    writeWholeFile(root / "VideoStreams2Write/VC_Cam000_TestW/2016/04/05/14/2016040514_07_000.vit", "x");
    fs::permissions(root / "VideoStreams2Write/VC_Cam000_TestW/2016/04/05/14/2016040514_07_000.vit",
                    fs::perms::owner_read);
    // The folder loses its write permission last, because an ordinary user could not create the
    // file in it afterwards. On POSIX systems deleting a name needs write permission on its
    // folder, so this folder hinders the removal more than the read-only file does.
    fs::permissions(root / "VideoStreams2Write/VC_Cam000_TestW/2016/04/05/14",
                    fs::perms::owner_read | fs::perms::owner_exec);

    // Deep nesting, down to a path just inside the 2047-character limit.
    fs::path deep = root / "deep";
    while (deep.string().size() < 1900) deep /= "level";
    // Each step adds six characters, a separator and "level", so the loop stops at 1900 to 1905.
    // The longest entry added below, "linkDeepDown" with its separator, takes 13 more and ends at
    // 1918 at most, still under 2047.
    fs::create_directories(deep);
    writeWholeFile(deep / "file", "x");

    // Links to folders and files outside the tree, and a dangling one.
    writeWholeFile(outside.path() / "evidence.mp4", "recorded video");
    fs::create_directories(outside.path() / "cameras");
    writeWholeFile(outside.path() / "cameras/cam1.mp4", "recorded video");
    // This link leads to the folder that holds both recordings, so a walk that followed it would
    // reach evidence.mp4 and cameras/cam1.mp4 alike. The next one tries the same thing at the far
    // end of the deep path.
    fs::create_directory_symlink(outside.path(), root / "linkToFolder");
    fs::create_directory_symlink(outside.path() / "cameras", deep / "linkDeepDown");
    fs::create_symlink(outside.path() / "evidence.mp4", root / "VideoStreams2Write/linkToFile");
    // The target is never created. A plain fs::exists follows the link and answers false although
    // the link is there, and a link overlooked that way would keep its folder from being removed.
    fs::create_symlink(outside.path() / "gone", root / "dangling");

    rkDriveConfig config;
    config.applySettings(drive.root(), 1, 64, false);
    writeWholeFile(drive.path() / "not-test-data.txt", "keep");
    // The exact value matters: a removal that leaves something behind answers -1, which would also
    // pass as true.
    EXPECT_EQ(rkStorageSpace::removeTestData(config), 1);

    EXPECT_FALSE(fs::exists(fs::symlink_status(root))) << "the whole test-data folder is gone";
    EXPECT_TRUE(fs::exists(drive.path() / "not-test-data.txt"));
    // Comparing the full list catches a file added outside as well as one deleted there.
    EXPECT_EQ(filesBelow(outside.path()), (std::vector<std::string>{"cameras/cam1.mp4", "evidence.mp4"}));
}

TEST(HostileTree, EntriesBeyondThePathLimitStayAndSoDoTheirFolders)
{
    rkTestFolder drive;
    const fs::path root = drive.path() / "KorvelRecordingTest";
    // The loop ends at 2100 to 2105 characters, past the limit of 2047. The upper folders of this
    // chain have short paths themselves, but they cannot go while they still hold the deeper ones.
    fs::path deep = root;
    while (deep.string().size() < 2100) deep /= "level";
    fs::create_directories(deep);
    writeWholeFile(root / "short.vit", "x");

    rkDriveConfig config;
    config.applySettings(drive.root(), 1, 64, false);
    EXPECT_EQ(rkStorageSpace::removeTestData(config), -1) << "old data left behind fails the removal";
    // The removal does not give up as a whole when it meets something it cannot take: this file
    // lies beside the start of the overlong chain and still goes.
    EXPECT_FALSE(fs::exists(root / "short.vit")) << "what can be removed is removed";
    EXPECT_TRUE(fs::exists(deep)) << "a path longer than 2047 characters is left alone";
}

namespace {

rkDriveConfig driveAt(const std::string& root)
{
    rkDriveConfig config;
    config.applySettings(root, 1, 64, false);
    return config;
}

// Reads the mode of the name itself, without following it if it is a link.
std::filesystem::perms permsOf(const fs::path& path)
{
    return fs::symlink_status(path).permissions();
}

}  // namespace

TEST(HostileTree, AHardLinkToAReadOnlyFileGoesAndTheFileKeepsItsMode)
{
#if defined(_WIN32)
    GTEST_SKIP() << "Windows keeps the read-only flag with the file, not with a name: such a link goes only "
                    "where the system can remove it despite the flag, which the folder layer asks for and Wine refuses";
#endif
    rkTestFolder drive, outside;
    const fs::path precious = outside.path() / "precious.mp4";
    writeWholeFile(precious, "recorded video");
    fs::permissions(precious, fs::perms::owner_read | fs::perms::group_read);
    const fs::path root = drive.path() / "KorvelRecordingTest";
    fs::create_directories(root / "VideoStreams2Write");
    // Both names now belong to one file with a link count of 2, and the mode belongs to that file.
    // Making hard.vit writable before deleting it would therefore change precious.mp4 too. On
    // POSIX systems the deletion needs write permission on the folder, not on the file.
    fs::create_hard_link(precious, root / "VideoStreams2Write/hard.vit");

    EXPECT_EQ(rkStorageSpace::removeTestData(driveAt(drive.root())), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    EXPECT_EQ(permsOf(precious), fs::perms::owner_read | fs::perms::group_read) << "a file's mode is never changed";
    EXPECT_EQ(readWholeFile(precious).size(), std::string("recorded video").size());
    // The count is back from 2 to 1, so the name in the test folder is really gone and the one
    // outside is the last.
    EXPECT_EQ(fs::hard_link_count(precious), 1u);
}

TEST(HostileTree, TheTopFolderAsALinkIsRemovedAsALinkAndNothingIsWrittenThrough)
{
    if (!linksCanBeMade()) GTEST_SKIP() << kNoLinks;
    rkTestFolder drive, outside;
    writeWholeFile(outside.path() / "cam1.mp4", "recorded video");
    fs::create_directory_symlink(outside.path(), drive.path() / "KorvelRecordingTest");

    rkDriveConfig config = driveAt(drive.root());
    EXPECT_EQ(rkStorageSpace::removeTestData(config), 1);
    // symlink_status looks at the link itself, so a link that was left behind would be noticed
    // whatever its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(drive.path() / "KorvelRecordingTest")));
    EXPECT_EQ(filesBelow(outside.path()), std::vector<std::string>{"cam1.mp4"});

    // A link put back after the removal is never written through either.
    fs::create_directory_symlink(outside.path(), drive.path() / "KorvelRecordingTest");
    EXPECT_EQ(config.reader(0)->writeReadTestData(1), rkCameraStream::kReadFolderMissing);
    rkCameraStream& writer = *config.writer(0);
    writer.startWriter();
    // The outside folder and the failure text are checked once the writer has ended, since a
    // writer still running could yet change either.
    ASSERT_TRUE(waitUntil([&] { return !writer.isWriterRunning(); }));
    EXPECT_EQ(filesBelow(outside.path()), std::vector<std::string>{"cam1.mp4"}) << "the link's target receives nothing";
    EXPECT_EQ(writer.writerFailure(), "The test folder could not be made on the drive");
}

TEST(HostileTree, AMountInsideTheTreeIsNeitherEnteredNorEmptiedAndTheRemovalFails)
{
    rkTestFolder drive, outside;
    writeWholeFile(outside.path() / "cam1.mp4", "recorded video");
    const fs::path mountPoint = drive.path() / "KorvelRecordingTest/VideoStreams2Write/mounted";
    fs::create_directories(mountPoint);
    writeWholeFile(drive.path() / "KorvelRecordingTest/old.vit", "x");
    // The mount point has to exist before something can be mounted on it. When both folders lie on
    // one file system, a bind mount shows the same device number as its surroundings, so comparing
    // device numbers alone would not reveal it.
    rkTestBindMount bind(outside.path().string(), mountPoint.string());
    if (!bind.available()) GTEST_SKIP() << "bind mounts need root";

    EXPECT_EQ(rkStorageSpace::removeTestData(driveAt(drive.root())), -1)
        << "the test data cannot be removed, so the drive is not measured";
    EXPECT_EQ(filesBelow(outside.path()), std::vector<std::string>{"cam1.mp4"}) << "the mounted data survives";
    EXPECT_FALSE(fs::exists(drive.path() / "KorvelRecordingTest/old.vit")) << "the tool's own data goes";
}

namespace {
// The walk hands its hook just a folder name, so the test passes these two paths through globals.
// They must be set before the hook is installed.
fs::path swapTarget;
fs::path swapOutside;
// Replaces the folder about to be entered by a link to a folder outside the tree.
void swapForLink(const std::string& folder)
{
    // Paths are compared as text, so the swap happens only when the walk spells the folder exactly
    // as the test does. Other folders pass through untouched.
    if (fs::path(folder) != swapTarget) return;
    // The rename has to come first to free the name for the link. The real folder stays in the
    // tree with a.vit inside, under the same name with ".moved" added.
    fs::rename(swapTarget, swapTarget.string() + ".moved");
    fs::create_directory_symlink(swapOutside, swapTarget);
}
}  // namespace

TEST(HostileTree, AFolderSwappedForALinkDuringTheWalkIsRemovedAsALink)
{
    if (!linksCanBeMade()) GTEST_SKIP() << kNoLinks;
    rkTestFolder drive, outside;
    writeWholeFile(outside.path() / "cam1.mp4", "recorded video");
    const fs::path root = drive.path() / "KorvelRecordingTest";
    fs::create_directories(root / "VideoStreams2Write/VC_Cam000_TestW");
    writeWholeFile(root / "VideoStreams2Write/VC_Cam000_TestW/a.vit", "x");
    swapTarget = root / "VideoStreams2Write/VC_Cam000_TestW";
    swapOutside = outside.path();
    rkUtilsFileSystem::setWalkHook(&swapForLink);
    const int result = rkStorageSpace::removeTestData(driveAt(drive.root()));
    // The result is kept in a variable so that the hook is taken out before anything is checked.
    // Left in place, it would also be called during the walks of later tests.
    rkUtilsFileSystem::setWalkHook(nullptr);

    EXPECT_EQ(filesBelow(outside.path()), std::vector<std::string>{"cam1.mp4"}) << "the link is never followed";
    EXPECT_FALSE(fs::exists(fs::symlink_status(swapTarget))) << "the link itself is removed";
    EXPECT_EQ(result, -1) << "the folder moved aside in the tree stays, and the removal says so";
}

#if !defined(_WIN32)  // a backslash separates folders on Windows
TEST(HostileTree, ABackslashIsPartOfTheRootsNameNotASeparator)
{
    rkTestFolder parent;
    const fs::path drive = parent.path() / "cam\\";
    fs::create_directory(drive);
    // This is one folder name inside parent, not a folder within "cam\\". If the root's final
    // backslash counted as a separator, joining the test folder's name to it without a slash would
    // give exactly this path, and the removal would hit the sibling.
    const fs::path sibling = parent.path() / "cam\\KorvelRecordingTest";
    fs::create_directory(sibling);
    writeWholeFile(sibling / "keep.mp4", "recorded video");
    fs::create_directories(drive / "KorvelRecordingTest");
    writeWholeFile(drive / "KorvelRecordingTest/old.vit", "x");

    const std::string root = rkPlatformPath::asDriveRoot(drive.string());
    // The slash is added although the name already ends in a backslash, so the test folder's path
    // becomes "cam\\/KorvelRecordingTest" and stays apart from the sibling.
    EXPECT_EQ(root, drive.string() + "/");
    EXPECT_EQ(rkStorageSpace::removeTestData(driveAt(root)), 1);
    EXPECT_EQ(filesBelow(sibling), std::vector<std::string>{"keep.mp4"});
    EXPECT_FALSE(fs::exists(drive / "KorvelRecordingTest"));
}
#endif

TEST(HostileTree, ASecondTestOnAHeldDriveIsRefusedBeforeItRemovesAnything)
{
    rkTestFolder drive;
    const fs::path file = drive.path() / "KorvelRecordingTest/VideoStreams2Write/VC_Cam000_TestW/first.vit";
    fs::create_directories(file.parent_path());
    writeWholeFile(file, "the first test's data");
    rkDriveLocks first;
    ASSERT_TRUE(first.lock(drive.root()));

    std::vector<rkDriveConfig> plan(1);
    plan[0].applySettings(drive.root(), 1, 64, false);
    rkValidationWorker second(rkTestSettings{plan, 1, rkTestMode::write}, rkValidationPauses{{}, {}, {}, {}});
    // Each code is stored together with the stage the worker is in when the recorder handles it,
    // so the last record tells both what ended the validation and where.
    rkReportRecorder<std::pair<int, int>> recorder([&](int code) { return std::make_pair(code, second.stage()); });
    second.start(recorder.channel());
    ASSERT_TRUE(recorder.runUntil([&] { return !second.isRunning(); }));
    ASSERT_FALSE(recorder.records.empty());
    EXPECT_EQ(recorder.records.back(), std::make_pair(int{rkValidationWorker::kDriveInUse}, 1));
    EXPECT_TRUE(fs::exists(file)) << "the first test's files are intact";

    rkValidationLines lines;
    bool succeeded = false;
    // The code and stage recorded above are fed in by hand, to check the line a user would read
    // for this refusal.
    lines.apply(rkValidationWorker::kDriveInUse, 1, drive.root(), "", succeeded);
    EXPECT_EQ(lines.text[rkValidationLines::removalDetail], "Error. Drive is in use by another test: " + drive.root());

    first.releaseAll();
    // A fresh object takes the lock, so success shows that the drive was really released and not
    // merely that its former holder may lock it again.
    rkDriveLocks again;
    EXPECT_TRUE(again.lock(drive.root())) << "the drive is free once the first test has ended";
}

namespace {

// What a test leaves on a drive: streams of written files and the source files beside them.
void leaveTestData(const fs::path& drive, const std::string& content)
{
    const fs::path stream = drive / "KorvelRecordingTest/VideoStreams2Write/VC_Cam000_TestW/2016/04/05/14";
    fs::create_directories(stream);
    writeWholeFile(stream / "2016040514_07_000.vit", content);
    writeWholeFile(drive / "KorvelRecordingTest/sourceFile.vft", content);
}

}  // namespace

// On an overlay (every container's root) files may report other device numbers than their
// folders. Each test removes the data of the one before; a mount inside the test folder is still
// never entered or emptied.
TEST(HostileTree, OnAnOverlayEachRemovalTakesTheOldDataAndNoMountInside)
{
    rkTestOverlayMount overlay;
    if (!overlay.available()) GTEST_SKIP() << "needs root and overlay support";
    const fs::path root = overlay.path() / "KorvelRecordingTest";
    writeWholeFile(overlay.path() / "not-test-data.txt", "keep");
    // The second round creates the same names again just after they were deleted, and driveAt
    // builds a new configuration each time, so nothing carries over except what is on the drive.
    for (const char* run : {"first run", "second run"}) {
        leaveTestData(overlay.path(), run);
        EXPECT_EQ(rkStorageSpace::removeTestData(driveAt(overlay.root())), 1) << run;
        EXPECT_FALSE(fs::exists(fs::symlink_status(root))) << run;
    }
    EXPECT_EQ(filesBelow(overlay.path()), std::vector<std::string>{"not-test-data.txt"});

    rkTestFolder outside;
    rkTestMount tmpfs("size=1m");
    writeWholeFile(outside.path() / "cam1.mp4", "recorded video");
    writeWholeFile(fs::path(tmpfs.root()) / "cam2.mp4", "recorded video");
    leaveTestData(overlay.path(), "third run");
    fs::create_directories(root / "bound");
    fs::create_directories(root / "VideoStreams2Write/mounted");
    // One mount sits directly in the test folder and shows an ordinary folder, the other sits a
    // level deeper and shows a separate tmpfs. The removal has to notice both kinds at both
    // depths.
    rkTestBindMount bind(outside.path().string(), (root / "bound").string());
    rkTestBindMount onTop(tmpfs.root(), (root / "VideoStreams2Write/mounted").string());
    ASSERT_TRUE(bind.available() && onTop.available());
    EXPECT_EQ(rkStorageSpace::removeTestData(driveAt(overlay.root())), -1) << "what is mounted inside stays";
    EXPECT_EQ(filesBelow(outside.path()), std::vector<std::string>{"cam1.mp4"});
    EXPECT_EQ(filesBelow(tmpfs.root()), std::vector<std::string>{"cam2.mp4"});
    EXPECT_FALSE(fs::exists(root / "sourceFile.vft")) << "the tool's own data goes";
}

// The validation before a throughput test, run twice on an overlay drive: the second removes
// what the first left and passes.
TEST(HostileTree, OnAnOverlayASecondValidationRemovesTheFirstsData)
{
    rkTestOverlayMount overlay;
    if (!overlay.available()) GTEST_SKIP() << "needs root and overlay support";
    for (const char* run : {"first run", "second run"}) {
        leaveTestData(overlay.path(), run);
        std::vector<rkDriveConfig> plan(1);
        plan[0].applySettings(overlay.root(), 1, 64, false);
        // Each round has its own worker. The second could not pass if the first still held the
        // drive, because a held drive ends the validation with kDriveInUse.
        rkValidationWorker validation(rkTestSettings{plan, 1, rkTestMode::write}, rkValidationPauses{{}, {}, {}, {}});
        rkReportRecorder<std::pair<int, int>> recorder(
            [&](int code) { return std::make_pair(code, validation.stage()); });
        validation.start(recorder.channel());
        ASSERT_TRUE(recorder.runUntil([&] { return !validation.isRunning(); }));
        ASSERT_FALSE(recorder.records.empty());
        // Ending with kProgress at the finish stage means that no earlier stage stopped the
        // validation, the removal of the old data included.
        EXPECT_EQ(recorder.records.back(),
                  std::make_pair(int{rkValidationWorker::kProgress}, int{rkValidationWorker::kStageFinish}))
            << run;
        EXPECT_FALSE(fs::exists(overlay.path() / "KorvelRecordingTest/sourceFile.vft")) << run;
    }
}
