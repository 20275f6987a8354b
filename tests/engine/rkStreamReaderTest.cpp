/*
 * Covers the read side of a camera stream: writeReadTestData lays down one minute of records in a
 * single file, and the reader then loops over that file until it is stopped. The tests check the
 * record layout, the results for zero passes and for a folder that cannot be made, the counting of
 * whole records, and that data comes from the drive and not from the page cache.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/rkCameraStream.h"
#include "platform/rkPlatformFile.h"
#include "support/rkPageCache.h"
#include "support/rkTestFolder.h"

namespace fs = std::filesystem;

namespace {
const char* kReadFile = "KorvelRecordingTest/VideoStreams2Read/VC_Cam000_TestR/2010/01/01/00/2010010100_00.vit";
}

TEST(rkReadTestData, OneMinuteOfRecordsAt2048Kbps)
{
    rkTestFolder drive;
    rkCameraStream stream("VC_Cam000_TestR", drive.root(), 2048);
    ASSERT_EQ(stream.writeReadTestData(3), 1);
    EXPECT_EQ(filesBelow(drive.path()), std::vector<std::string>{kReadFile}) << "three passes, one file";
    const std::vector<std::uint8_t> data = readWholeFile(drive.path() / kReadFile);
    ASSERT_EQ(data.size(), 15742500u);
    // 60 s at 25 frames make 1500 records of 10495 bytes, a 9-byte header and 10486 of payload.
    // Byte 0 is the second, the little-endian milliseconds start at byte 1 and the payload size at
    // byte 5. Record 1499 thus holds second 59 and 960 ms.
    for (std::size_t record = 0; record < 1500; ++record) {
        const std::uint8_t* at = data.data() + record * 10495;
        ASSERT_EQ(at[0], record / 25);
        ASSERT_EQ(at[1] | at[2] << 8, 40 * (record % 25));
        ASSERT_EQ(at[5] | at[6] << 8 | at[7] << 16, 10486);
    }
}

TEST(rkReadTestData, ZeroPassesMakeTheFoldersOnly)
{
    rkTestFolder drive;
    rkCameraStream stream("VC_Cam000_TestR", drive.root(), 2048);
    ASSERT_EQ(stream.writeReadTestData(0), 1);
    EXPECT_TRUE(fs::is_directory(drive.path() / fs::path(kReadFile).parent_path()));
    EXPECT_TRUE(filesBelow(drive.path()).empty());
}

TEST(rkReadTestData, AMissingHourFolderFailsWithMinus1001)
{
    // Folders cannot be created under /proc on Linux, so the hour folder is certain to be absent.
    rkCameraStream stream("VC_Cam000_TestR", "/proc/no-such-drive/", 2048);
    EXPECT_EQ(stream.writeReadTestData(1), rkCameraStream::kReadFolderMissing);
}

TEST(rkStreamReader, ReadsTheFileAgainAndAgainCountingWholeRecords)
{
    rkTestFolder drive;
    rkCameraStream stream("VC_Cam000_TestR", drive.root(), 32);
    ASSERT_EQ(stream.writeReadTestData(1), 1);
    {
        // The inner scope closes the file, which flushes these 4 bytes before the reader opens it.
        std::ofstream tail(drive.path() / kReadFile, std::ios::binary | std::ios::app);
        tail << "part";  // a trailing partial record
    }
    // A record at 32 kbps is 173 bytes, so a pass counts 259500 bytes; the 4 bytes of tail are
    // left out.
    const double onePassGB = 1500.0 * 173 / 1073741824.0;
    // The drop count is shared by the whole process, so only its growth during this test is
    // compared.
    const std::uint64_t dropsBefore = rkPlatformFile::cacheDrops();
    stream.startReader();
    // More than two passes: the partial record at the end neither stops the reader nor keeps it
    // from starting the file over.
    ASSERT_TRUE(waitUntil([&] { return stream.readGB() > 2.5 * onePassGB; }));
    EXPECT_TRUE(stream.isReaderRunning());
    stream.stopReader();
    EXPECT_GT(stream.getAverageReadRate(), 0);
    // Rounding down leaves the completed passes: 2.6 passes read require at least 2 cache drops.
    const auto passesBegun = static_cast<std::uint64_t>(std::floor(stream.readGB() / onePassGB));
    EXPECT_GE(rkPlatformFile::cacheDrops() - dropsBefore, passesBegun) << "every pass reads from the drive";
    EXPECT_EQ(stream.readerFailure(), "");
}

TEST(rkReadTestData, TheReadDataIsOnTheDriveAndOutOfTheCacheBeforeTheTest)
{
    rkTestFolder drive;
    // At this bitrate the file is 1500 * 524297 bytes, about 750 MB.
    rkCameraStream stream("VC_Cam000_TestR", drive.root(), 102400);
    ASSERT_EQ(stream.writeReadTestData(1), 1);
    const std::size_t resident = residentPages(drive.path() / kReadFile);
    if (resident == kUnknownResidency) GTEST_SKIP() << "the file system does not tell";
    EXPECT_EQ(resident, 0u);
}

TEST(rkStreamReader, AMissingFileReadsNothingAndStillStops)
{
    rkTestFolder drive;
    rkCameraStream stream("VC_Cam000_TestR", drive.root(), 32);
    stream.startReader();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A failed open does not end the reader; it stays running until stopReader.
    EXPECT_TRUE(stream.isReaderRunning());
    stream.stopReader();
    EXPECT_FALSE(stream.isReaderRunning());
    EXPECT_EQ(stream.readGB(), 0.0);
    EXPECT_EQ(stream.getAverageReadRate(), 0.0);
    EXPECT_EQ(stream.readerFailure(), "The test file could not be opened") << "a reader that read nothing says why";
}
