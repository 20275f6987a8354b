/*
 * Pins down the on-disk format with fixed expected values: the payload size for a bitrate, the
 * paths of written and read files, and the bytes of a record. Paths are spelled with "/" and pass
 * through native, so the same expectations hold on platforms with another separator.
 */
#include "engine/rkTestDataLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/rkCameraStream.h"
#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformPath.h"
#include "support/rkTestFolder.h"

namespace layout = rkTestDataLayout;

TEST(rkTestDataLayout, PayloadSizeRoundsUpBitrateTimes128Over25)
{
    // 32 gives 4096 / 25 = 163.84, so 164; 1000 gives exactly 5120, which must not be rounded up
    // further.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 0},       {32, 164},     {1000, 5120},
                                                             {1024, 5243}, {2048, 10486}, {102400, 524288}};
    for (const auto& [kbps, bytes] : cases) EXPECT_EQ(rkCameraStream::payloadSize(kbps), bytes) << kbps;
}

namespace {
// A path of the layout written with "/", as this platform separates it.
std::string native(std::string path)
{
    std::replace(path.begin(), path.end(), '/', rkPlatformPath::kSeparator);
    return path;
}
}  // namespace

TEST(rkTestDataLayout, WrittenFileNames)
{
    const std::string stream = "D:/KorvelRecordingTest/VideoStreams2Write/VC_Cam000_TestW";
    struct Case {
        rkPlatformClock::LocalTime time;
        std::int32_t fileIndex;
        const char* expected;
    };
    // The index is padded to three digits but not cut: 1 becomes 001, 1000 stays 1000.
    const Case cases[] = {
        {{2016, 4, 2, 5, 14, 7, 0, 0}, 0, "/2016/04/05/14/2016040514_07_000.vit"},
        {{2016, 4, 2, 5, 14, 7, 0, 0}, 1, "/2016/04/05/14/2016040514_07_001.vit"},
        {{2016, 4, 2, 5, 14, 7, 0, 0}, 1000, "/2016/04/05/14/2016040514_07_1000.vit"},
        {{2017, 1, 0, 1, 0, 0, 0, 0}, 12, "/2017/01/01/00/2017010100_00_012.vit"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout::writtenFilePath(stream, c.time, c.fileIndex), stream + native(c.expected));
}

TEST(rkTestDataLayout, ADriveLetterRootIsJoinedWithoutADoubledSeparator)
{
    // Where the platform's separator is "/", the backslash ending the root must still count as
    // one.
    EXPECT_EQ(layout::readTestFilePath("C:\\", "VC_Cam000_TestR"),
              "C:\\" + native("KorvelRecordingTest/VideoStreams2Read/VC_Cam000_TestR/2010/01/01/00/2010010100_00.vit"));
}

TEST(rkTestDataLayout, TheReadTestPathLiesInItsHourFolder)
{
    const std::string drive = "/mnt/video1/";
    const std::string hour = drive + native("KorvelRecordingTest/VideoStreams2Read/VC_Cam000_TestR/2010/01/01/00");
    // Unlike written files, the read test's file has a fixed date and no index.
    EXPECT_EQ(layout::readTestFilePath(drive, "VC_Cam000_TestR"), hour + native("/2010010100_00.vit"));
}

TEST(rkTestDataLayout, RecordBytesAsTheyLieOnDisk)
{
    rkTestFolder folder;
    const auto path = folder.path() / "r.vit";
    const std::uint8_t payload[3] = {0xAA, 0xBB, 0xCC};
    {
        rkPlatformFile file;
        ASSERT_TRUE(file.open(path.string(), rkPlatformFile::Mode::createForWrite));
        // Four different bytes reveal any wrong order: 0x01020304 lies as 04 03 02 01.
        layout::writeRecord(file, 59, 0x01020304, payload, 3);
        // A null payload of length 0 leaves just the 9-byte header; 960 is 0x03C0, so C0 03 00 00.
        layout::writeRecord(file, 7, 960, nullptr, 0);
    }
    const std::vector<std::uint8_t> expected = {59,   0x04, 0x03, 0x02, 0x01, 3, 0, 0, 0, 0xAA, 0xBB,
                                                0xCC, 7,    0xC0, 0x03, 0,    0, 0, 0, 0, 0};
    EXPECT_EQ(readWholeFile(path), expected);
}
