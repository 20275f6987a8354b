/*
 * Runs rkCameraStream writers, mostly on an rkTestFolder, and checks what they leave behind:
 * paths, record bytes, changes of file, the byte counter and page-cache use. Tests that need an
 * exact minute install a scripted local clock and then call writeFrames, which takes clock reads
 * as frames; the others poll the byte counter or wait for the writer to end by itself. The clock's
 * state is shared by the whole file, so one ScriptedClock may live at a time, made before its
 * writer starts. Where exact contents matter, files are read after stopWriter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>

#include "engine/rkCameraStream.h"
#include "platform/rkPlatformClock.h"
#include "platform/rkPlatformWriteBehind.h"
#include "support/rkHeldDrive.h"
#include "support/rkPageCache.h"
#include "support/rkTestFolder.h"
#include "support/rkTestLink.h"

namespace fs = std::filesystem;
using LocalTime = rkPlatformClock::LocalTime;

namespace {

// Goes unescaped into a regular expression below, so it must stay free of characters with a
// special meaning there. Its last part is the name the streams are constructed with.
const char* kStream = "KorvelRecordingTest/VideoStreams2Write/VC_Cam000_TestW";

// A local clock that reads `before` for the first `switchAfter` frames and `after` from then on.
std::atomic<int> framesSeen{0};
// Plain variables, unlike framesSeen: they are set before a writer starts and are just read while
// it runs.
int switchAfter = 0;
LocalTime before{};
LocalTime after{};

// fetch_add returns the count before the call, so with switchAfter at 20 the reads numbered 0 to
// 19 give `before` and the 21st gives `after`. With 0, even the first read gives `after`.
LocalTime scriptedTime()
{
    return framesSeen.fetch_add(1) < switchAfter ? before : after;
}

class ScriptedClock {
public:
    ScriptedClock(LocalTime first, LocalTime second, int frames)
    {
        // The script is complete before the source is installed, so no read can meet the values of
        // an earlier test.
        framesSeen = 0;
        switchAfter = frames;
        before = first;
        after = second;
        rkPlatformClock::setLocalTimeSource(&scriptedTime);
    }
    ~ScriptedClock() { rkPlatformClock::setLocalTimeSource(nullptr); }
};

// Runs a writer until the scripted clock has been read `frames` times.
void writeFrames(rkCameraStream& stream, int frames)
{
    // The count rises when a frame asks for its time, so the last frame counted may still be on
    // its way to the file; stopWriter comes before the caller looks at the files.
    stream.startWriter();
    ASSERT_TRUE(waitUntil([&] { return framesSeen.load() >= frames; }));
    stream.stopWriter();
}

}  // namespace

TEST(rkStreamWriter, WritesRecordsOfTheLocalTimeIntoTheMinutesFile)
{
    rkTestFolder drive;
    rkCameraStream stream("VC_Cam000_TestW", drive.root(), 32);
    stream.startWriter();
    ASSERT_TRUE(waitUntil([&] { return stream.writtenGB() * 1024 * 1048576 > 100 * 173; }));
    stream.stopWriter();

    const std::vector<std::string> files = filesBelow(drive.path());
    ASSERT_FALSE(files.empty());
    // The groups catch year, month, day and hour from the folders, and \1\2\3\4 demands the same
    // digits again in the file name.
    const std::regex name(std::string(kStream) + R"(/(\d{4})/(\d\d)/(\d\d)/(\d\d)/\1\2\3\4_\d\d_000\.vit)");
    std::uint64_t bytes = 0;
    for (const auto& file : files) {
        EXPECT_TRUE(std::regex_match(file, name)) << file;
        const std::vector<std::uint8_t> data = readWholeFile(drive.path() / file);
        // This also keeps the loop below within the data, since each step reads one full record of
        // 173 bytes.
        ASSERT_EQ(data.size() % 173, 0u) << "whole records of 9 + 164 bytes";
        for (std::size_t at = 0; at < data.size(); at += 173) {
            EXPECT_LT(data[at], 60);
            // Both numbers lie low byte first: a length of 164 is stored as A4 00 00 00.
            const std::uint32_t ms = data[at + 1] | data[at + 2] << 8 | data[at + 3] << 16 | data[at + 4] << 24;
            const std::uint32_t length = data[at + 5] | data[at + 6] << 8 | data[at + 7] << 16 | data[at + 8] << 24;
            EXPECT_LT(ms, 1000u);
            ASSERT_EQ(length, 164u);
            ASSERT_TRUE(std::equal(data.begin() + at + 9, data.begin() + at + 173, stream.writeFrame()->begin()));
        }
        bytes += data.size();
    }
    EXPECT_DOUBLE_EQ(stream.writtenGB() * 1024 * 1048576, static_cast<double>(bytes))
        << "the counter counts exactly what lies on disk, headers included";
}

TEST(rkStreamWriter, ANewMinuteHourOrDayBeginsANewFile)
{
    // The third number of a LocalTime is the day of the week, which does not appear in the path: 5
    // April 2016 was a Tuesday, hence 2.
    struct Case {
        LocalTime first, second;
        const char* firstFile;
        const char* secondFile;
    };
    const Case cases[] = {
        {{2016, 4, 2, 5, 14, 7, 59, 990},
         {2016, 4, 2, 5, 14, 8, 0, 10},
         "/2016/04/05/14/2016040514_07_000.vit",
         "/2016/04/05/14/2016040514_08_000.vit"},
        {{2016, 4, 2, 5, 14, 59, 59, 990},
         {2016, 4, 2, 5, 15, 0, 0, 10},
         "/2016/04/05/14/2016040514_59_000.vit",
         "/2016/04/05/15/2016040515_00_000.vit"},
        {{2016, 12, 6, 31, 23, 59, 59, 990},
         {2017, 1, 0, 1, 0, 0, 0, 10},
         "/2016/12/31/23/2016123123_59_000.vit",
         "/2017/01/01/00/2017010100_00_000.vit"},
    };
    for (const auto& c : cases) {
        rkTestFolder drive;
        // Declared before the stream, so it is destroyed after it and the scripted source outlasts
        // the writer.
        ScriptedClock clock(c.first, c.second, 20);
        rkCameraStream stream("VC_Cam000_TestW", drive.root(), 32);
        writeFrames(stream, 40);
        const std::vector<std::string> files = filesBelow(drive.path());
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0], kStream + std::string(c.firstFile));
        EXPECT_EQ(files[1], kStream + std::string(c.secondFile));
        // Exactly the 20 frames stamped with the first time, 3460 bytes; the 21st already belongs
        // to the second file.
        EXPECT_EQ(readWholeFile(drive.path() / files[0]).size(), 20u * 173);
    }
}

TEST(rkStreamWriter, AFullFileRollsOverAndTheIndexSurvivesANewMinute)
{
    rkTestFolder drive;
    // Records of 9 + 123 bytes against a limit just under five of them: a file takes five.
    ScriptedClock clock({2016, 4, 2, 5, 14, 7, 1, 0}, {2016, 4, 2, 5, 14, 8, 1, 0}, 12);
    rkCameraStream stream("VC_Cam000_TestW", drive.root(), 24);  // 24 × 128 / 25 = 122.88 → 123
    ASSERT_EQ(stream.writeFrameSize(), 123u);
    // The limit is 659 bytes: four records make 528 and stay below it, the fifth makes 660 and
    // passes it. No file size equals the limit, so it does not matter how the writer treats
    // equality.
    stream.setFileLimitMB((5 * 132 - 1) / 1048576.0);
    writeFrames(stream, 30);

    const std::string hour = std::string(kStream) + "/2016/04/05/14/";
    const std::vector<std::string> files = filesBelow(drive.path());
    // Twelve frames fill two files and start a third; the 18 or more after them need several files
    // of minute 08, so five is a low bound.
    ASSERT_GE(files.size(), 5u);
    EXPECT_EQ(files[0], hour + "2016040514_07_000.vit");
    EXPECT_EQ(files[1], hour + "2016040514_07_001.vit");
    EXPECT_EQ(readWholeFile(drive.path() / files[0]).size(), 5u * 132);
    EXPECT_EQ(readWholeFile(drive.path() / files[1]).size(), 5u * 132);
    // Frames 11 and 12 went into _07_002; from frame 13 on the minute is 08 and the index goes on.
    EXPECT_EQ(files[2], hour + "2016040514_07_002.vit");
    EXPECT_EQ(readWholeFile(drive.path() / files[2]).size(), 2u * 132);
    EXPECT_EQ(files[3], hour + "2016040514_08_002.vit");
}

TEST(rkStreamWriter, AnExistingFileOfTheSameNameIsReplaced)
{
    rkTestFolder drive;
    const fs::path hour = drive.path() / kStream / "2016/04/05/14";
    fs::create_directories(hour);
    // 100000 is no multiple of 173 (578 records leave 6 bytes over), so old content left behind a
    // few new records would show in the size check, and an untouched file in its first byte, 'x'.
    writeWholeFile(hour / "2016040514_07_000.vit", std::string(100000, 'x'));
    const LocalTime time{2016, 4, 2, 5, 14, 7, 3, 0};
    ScriptedClock clock(time, time, 0);
    rkCameraStream stream("VC_Cam000_TestW", drive.root(), 32);
    writeFrames(stream, 3);
    const std::vector<std::uint8_t> data = readWholeFile(hour / "2016040514_07_000.vit");
    ASSERT_GE(data.size(), 173u);
    EXPECT_EQ(data[0], 3) << "the old content is gone, the file begins with a record";
    EXPECT_EQ(data.size() % 173, 0u);
}

// Anything but a real folder of the drive where a folder of the tree belongs ends the run at once,
// with its reason: nothing is written below a file, a link or another mount.
TEST(rkStreamWriter, AStreamFolderThatIsNoRealFolderEndsTheRunWithItsReason)
{
    rkTestFolder drive, outside;
    const fs::path role = drive.path() / "KorvelRecordingTest/VideoStreams2Write";
    const auto asFile = [&] { writeWholeFile(drive.path() / kStream, "in the way"); };
    const auto asLink = [&] { fs::create_directory_symlink(outside.path(), drive.path() / kStream); };
    std::vector<std::function<void()>> obstacles{asFile};
    if (linksCanBeMade()) obstacles.push_back(asLink);
    for (const auto& makeObstacle : obstacles) {
        // Clears the previous obstacle. remove_all deletes a symbolic link itself and does not
        // follow it, so `outside` keeps whatever was written there for the last check.
        fs::remove_all(drive.path() / "KorvelRecordingTest");
        fs::create_directories(role);
        makeObstacle();
        rkCameraStream stream("VC_Cam000_TestW", drive.root(), 32);
        stream.startWriter();
        // No stopWriter here: the writer has to end by itself, and the reason is read once it has.
        ASSERT_TRUE(waitUntil([&] { return !stream.isWriterRunning(); }));
        EXPECT_EQ(stream.writtenGB(), 0.0);
        EXPECT_EQ(stream.writerFailure(), "The test folder could not be made on the drive");
    }
    EXPECT_TRUE(fs::is_empty(outside.path())) << "nothing is written through the link";
}

TEST(rkStreamWriter, ADriveThatCannotHoldTheFoldersEndsTheRunAtOnce)
{
    // /proc is the kernel's own file system, where even root cannot make folders.
    rkCameraStream stream("VC_Cam000_TestW", "/proc/no-such-drive/", 32);
    stream.startWriter();
    EXPECT_TRUE(waitUntil([&] { return !stream.isWriterRunning(); }));
    EXPECT_EQ(stream.writtenGB(), 0.0);
    EXPECT_EQ(stream.writeMeasure(false).mb, 0.0);
}

// The written files leave the page cache as they reach the drive: the test neither flatters the
// drive with memory nor floods the server's memory.
TEST(rkStreamWriter, WrittenFilesHoldNoMoreThanTheWriteBehindInMemory)
{
    rkTestFolder drive;
    rkCameraStream stream("VC_Cam000_TestW", drive.root(), 102400);
    stream.setReserveMB(0.0, 64.0);
    stream.startWriter();
    std::size_t mostResident = 0;
    const fs::path folder = drive.path() / "KorvelRecordingTest/VideoStreams2Write/VC_Cam000_TestW";
    // Each poll also samples the page cache, so the peak is taken while the writer runs. It is the
    // peak of a single file, not the sum over all of them.
    ASSERT_TRUE(waitUntil([&] {
        // The writer makes the folder itself, so the first polls may come before it exists.
        if (!fs::exists(folder)) return false;
        for (const std::string& file : filesBelow(folder)) {
            const std::size_t pages = residentPages(folder / file);
            if (pages != kUnknownResidency) mostResident = std::max(mostResident, pages);
        }
        return stream.writtenGB() * 1024 >= 48.0;
    }));
    stream.stopWriter();
    // Two chunks and two records of 524297 bytes (9 + 524288), in pages of 4096 bytes. The integer
    // division drops a partial page, which the + 2 covers.
    constexpr std::size_t kBoundPages = (2 * rkPlatformWriteBehind::kChunkBytes + 2 * 524297) / 4096 + 2;
    EXPECT_LE(mostResident, kBoundPages) << "while writing";
    for (const std::string& file : filesBelow(folder)) {
        const std::size_t pages = residentPages(folder / file);
        if (pages != kUnknownResidency) {
            EXPECT_EQ(pages, 0u) << file << ": all of it on the drive after the stop";
        }
    }
}

namespace {

// Adds up file lengths, which include data not yet on the drive; the test below sets this against
// writtenGB.
std::uint64_t bytesBelow(const fs::path& folder)
{
    std::uint64_t bytes = 0;
    for (const std::string& file : filesBelow(folder)) bytes += fs::file_size(folder / file);
    return bytes;
}

}  // namespace

// What the file holds but the drive may not yet count nowhere: not in the total, not in the
// first second's rate.
TEST(rkStreamWriter, BytesCountOnlyOnceTheWriteBehindHasThemOnTheDrive)
{
    rkTestFolder drive;
    // Must exist before the writer starts, so that the first chunk is already held.
    rkHeldDrive held;
    rkCameraStream stream("VC_Cam000_TestW", drive.root(), 2048);
    stream.setReserveMB(0.0, 64.0);
    stream.startWriter();
    ASSERT_TRUE(held.waitHeld());
    EXPECT_GE(bytesBelow(drive.path()), rkPlatformWriteBehind::kChunkBytes) << "a chunk is in the file";
    EXPECT_EQ(stream.writtenGB(), 0.0) << "none of it known to be on the drive";
    EXPECT_EQ(stream.getAverageWriteRate(), 0.0);
    EXPECT_EQ(stream.writeMeasure(false).mb, 0.0);

    held.release();
    ASSERT_TRUE(waitUntil([&] { return stream.writtenGB() * 1073741824.0 >= rkPlatformWriteBehind::kChunkBytes; }));
    stream.stopWriter();
    EXPECT_EQ(stream.writerFailure(), "");
    // Multiplying by 1073741824, a power of two, loses no digits, so the byte counts can be
    // compared exactly.
    EXPECT_EQ(stream.writtenGB() * 1073741824.0, static_cast<double>(bytesBelow(drive.path())))
        << "by the stop all of it is on the drive and counted";
}
