/*
 * Checks that reparse points are reported as links, are not opened, and are left alone when old
 * test data is removed. The entries on disk are ordinary files and folders; a hook in the identify
 * step adds the reparse attribute to those whose name begins with "junction". Each test therefore
 * builds its tree first, then sets the hook, and only then calls the code under test.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "drives/rkDriveConfig.h"
#include "drives/rkStorageSpace.h"
#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformWin32_win32.h"
#include "support/rkTestFolder.h"

namespace fs = std::filesystem;

// Wine makes no reparse points, so the folder layer's own look at an entry is told that entries
// named "junction*" are ones: a junction to someone's recordings, a symbolic link, a mount point.
namespace {

// Gets the name back from the open handle, since the hook is given no path, and tests only the
// last component. The attribute is added to those already there, so a folder keeps its directory
// bit, as a real junction does.
void markJunctions(std::intptr_t handle, rkPlatformWin32::Identity& id)
{
    wchar_t path[MAX_PATH * 4];
    const DWORD length = ::GetFinalPathNameByHandleW(reinterpret_cast<HANDLE>(handle), path, MAX_PATH * 4, 0);
    // Zero means the call failed, and a length of the buffer size or more means the path did not
    // fit. Either way the buffer holds no usable path, so the identity stays as it was.
    if (length == 0 || length >= MAX_PATH * 4) return;
    const std::wstring name = fs::path(std::wstring(path, length)).filename().wstring();
    if (name.rfind(L"junction", 0) == 0) id.attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
}

// Keeps the hook set for as long as the object lives. The destructor sets it to null rather than
// to an earlier hook, so two of these must not overlap; a copy would also clear the hook while the
// first object still relied on it.
class rkPlayedJunctions {
public:
    rkPlayedJunctions() { rkPlatformWin32::setIdentifyHook(&markJunctions); }
    ~rkPlayedJunctions() { rkPlatformWin32::setIdentifyHook(nullptr); }
    rkPlayedJunctions(const rkPlayedJunctions&) = delete;
    rkPlayedJunctions& operator=(const rkPlayedJunctions&) = delete;
};

}  // namespace

TEST(rkPlatformReparsePoint, IsSeenAsALinkAndNeverEnteredOrReadThrough)
{
    rkTestFolder drive;
    fs::create_directories(drive.path() / "junction");
    writeWholeFile(drive.path() / "junction" / "cam1.mp4", "recorded video");
    writeWholeFile(drive.path() / "junctionFile.vit", "someone's file");
    // Declared after the drive folder, so it is destroyed first and the hook is gone before that
    // folder's own destructor runs.
    const rkPlayedJunctions played;

    rkPlatformFolder folder;
    ASSERT_TRUE(folder.openPath(drive.path().string()));
    for (const char* name : {"junction", "junctionFile.vit"}) {
        rkPlatformFolder::Entry found;
        ASSERT_TRUE(folder.entry(name, found)) << name;
        EXPECT_EQ(found.kind, rkPlatformFolder::EntryKind::link) << name;
    }
    std::vector<rkPlatformFolder::Entry> entries;
    ASSERT_TRUE(folder.list(entries));
    // Only the two marked entries count; the video inside the junction must not show up.
    EXPECT_EQ(entries.size(), 2u);
    for (const auto& entry : entries) EXPECT_EQ(entry.kind, rkPlatformFolder::EntryKind::link) << entry.name;

    rkPlatformFolder child;
    EXPECT_FALSE(child.openChild(folder, "junction", false)) << "a reparse point is never entered";
    rkPlatformFile file;
    EXPECT_FALSE(file.open(folder, "junctionFile.vit", rkPlatformFile::Mode::openForRead)) << "nor read through";
}

TEST(rkPlatformReparsePoint, RemovalOfOldTestDataLeavesWhatItPointsAtAlone)
{
    rkTestFolder drive;
    const fs::path streams = drive.path() / "KorvelRecordingTest" / "VideoStreams2Write";
    fs::create_directories(streams / "junctionToRecordings");
    writeWholeFile(streams / "junctionToRecordings" / "cam1.mp4", "recorded video");
    writeWholeFile(streams / "old.vit", "old test data");
    const rkPlayedJunctions played;

    rkDriveConfig config;
    config.applySettings(drive.root(), 1, 1024, false);
    rkStorageSpace::removeTestData(config);

    // Also proves that the removal ran at all; without that, the surviving video below would say
    // nothing.
    EXPECT_FALSE(fs::exists(streams / "old.vit")) << "the tool's own data goes";
    EXPECT_EQ(readWholeFile(streams / "junctionToRecordings" / "cam1.mp4").size(), std::string("recorded video").size())
        << "what the reparse point leads to is never entered";
}
