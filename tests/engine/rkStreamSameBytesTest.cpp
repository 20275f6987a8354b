// The streams gather records into chunks; these tests hold what they leave on the drive against
// files written one record at a time with one call per field, the plain rendering of the layout.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/rkCameraStream.h"
#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformClock.h"
#include "platform/rkPlatformFile.h"
#include "support/rkTestFolder.h"

namespace fs = std::filesystem;
namespace layout = rkTestDataLayout;
using LocalTime = rkPlatformClock::LocalTime;

namespace {

const char* kStream = "KorvelRecordingTest/VideoStreams2Write/VC_Cam000_TestW";

// A local clock that moves on a few milliseconds at every reading, so that every record carries a
// stamp of its own; by default from 14:07:59.500 on 5 April 2016 in steps of 3 ms, so that the
// minute changes after 167 readings.
std::atomic<int> readings{0};
int firstMs = 59'500;  // since 14:07:00.000
int stepMs = 3;

LocalTime timeOfReading(int reading)
{
    const int ms = firstMs + reading * stepMs;
    return {2016, 4, 2, 5, 14, 7 + ms / 60'000, ms / 1000 % 60, ms % 1000};
}

LocalTime steppingTime()
{
    return timeOfReading(readings.fetch_add(1));
}

class SteppingClock {
public:
    explicit SteppingClock(int first = 59'500, int step = 3)
    {
        readings = 0;
        firstMs = first;
        stepMs = step;
        rkPlatformClock::setLocalTimeSource(&steppingTime);
    }
    ~SteppingClock() { rkPlatformClock::setLocalTimeSource(nullptr); }
};

// The writer's files as they would be written record by record: the stamp of the n-th reading for
// the n-th record, a new file at every new name, the next index once a file holds the limit.
void writeRecordByRecord(const fs::path& drive, const std::vector<std::uint8_t>& payload, double fileLimitMB,
                         int records)
{
    const double frameMB = (payload.size() + layout::kHeaderBytes) / layout::kBytesPerMB;
    rkPlatformFile file;
    std::string openName;
    std::int32_t fileIndex = 0;
    double fileMB = 0.0;
    for (int n = 0; n < records; ++n) {
        const LocalTime t = timeOfReading(n);
        const std::string name = layout::writtenFileName(t, fileIndex);
        if (name != openName) {
            file.close();
            fs::path folder = drive / kStream;
            for (const std::string& level : layout::timeFolderNames(t.year, t.month, t.day, t.hour)) folder /= level;
            fs::create_directories(folder);
            ASSERT_TRUE(file.open((folder / name).string(), rkPlatformFile::Mode::createForWrite));
            openName = name;
            fileMB = 0.0;
        }
        layout::writeRecord(file, static_cast<std::uint8_t>(t.second), static_cast<std::uint32_t>(t.milliseconds),
                            payload.data(), static_cast<std::uint32_t>(payload.size()));
        fileMB += frameMB;
        if (fileMB >= fileLimitMB) ++fileIndex;
    }
    file.close();
}

void expectSameFiles(const fs::path& expected, const fs::path& actual)
{
    const std::vector<std::string> names = filesBelow(expected);
    ASSERT_EQ(filesBelow(actual), names);
    for (const std::string& name : names)
        EXPECT_TRUE(readWholeFile(expected / name) == readWholeFile(actual / name)) << name << " differs";
}

}  // namespace

// Across a change of minute and several rollovers (the 1024 MB limit shortened through its seam),
// with records smaller than a chunk, records that straddle chunks, bare headers, and payloads
// large enough to be gathered into the write rather than copied (8192 kbps).
TEST(rkStreamSameBytes, WrittenFilesMatchThoseWrittenRecordByRecord)
{
    struct Case {
        std::uint32_t kbps;
        int recordsPerFile;  // the limit lies one byte short of this many records
        int atLeast;         // records written before the stop
    };
    const Case cases[] = {{32, 70, 600}, {2048, 150, 600}, {0, 50, 400}, {8192, 70, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kbps);
        rkTestFolder drive, expected;
        SteppingClock clock;
        rkCameraStream stream("VC_Cam000_TestW", drive.root(), c.kbps);
        const std::uint32_t recordBytes = stream.writeFrameSize() + layout::kHeaderBytes;
        const double limitMB = (static_cast<double>(c.recordsPerFile) * recordBytes - 1) / layout::kBytesPerMB;
        stream.setFileLimitMB(limitMB);
        stream.startWriter();
        ASSERT_TRUE(waitUntil([&] { return readings.load() >= c.atLeast; }));
        stream.stopWriter();
        ASSERT_EQ(stream.writerFailure(), "");

        std::uint64_t bytes = 0;
        for (const std::string& name : filesBelow(drive.path())) bytes += fs::file_size(drive.path() / name);
        ASSERT_EQ(bytes % recordBytes, 0u);
        const int records = static_cast<int>(bytes / recordBytes);
        EXPECT_EQ(records, readings.load()) << "one reading of the clock for each record, each record on the drive";
        EXPECT_EQ(stream.writtenGB() * 1024 * layout::kBytesPerMB, static_cast<double>(bytes));

        const std::vector<std::uint8_t> payload =
            stream.writeFrame() ? *stream.writeFrame() : std::vector<std::uint8_t>{};
        writeRecordByRecord(expected.path(), payload, limitMB, records);
        expectSameFiles(expected.path(), drive.path());
        const std::string hour = std::string(kStream) + "/2016/04/05/14/";
        EXPECT_TRUE(fs::exists(drive.path() / (hour + "2016040514_07_001.vit"))) << "a rollover in minute 07";
        EXPECT_TRUE(fs::exists(drive.path() / (hour + "2016040514_08_003.vit"))) << "the index goes on in minute 08";
    }
}

TEST(rkStreamSameBytes, ReadTestDataMatchesTheFileWrittenRecordByRecord)
{
    for (const std::uint32_t kbps : {0u, 32u, 2048u, 8192u}) {
        SCOPED_TRACE(kbps);
        rkTestFolder drive, expected;
        rkCameraStream stream("VC_Cam000_TestR", drive.root(), kbps);
        ASSERT_EQ(stream.writeReadTestData(2), 1);
        const std::vector<std::uint8_t> payload =
            stream.readFrame() ? *stream.readFrame() : std::vector<std::uint8_t>{};
        const fs::path reference = expected.path() / "reference.vit";
        {
            rkPlatformFile file;
            ASSERT_TRUE(file.open(reference.string(), rkPlatformFile::Mode::createForWrite));
            for (std::uint32_t second = 0; second < 60; ++second)
                for (std::uint32_t frame = 0; frame < rkCameraStream::kFrameRate; ++frame)
                    layout::writeRecord(file, static_cast<std::uint8_t>(second), 40 * frame, payload.data(),
                                        static_cast<std::uint32_t>(payload.size()));
        }
        const fs::path written = layout::readTestFilePath(drive.root(), "VC_Cam000_TestR");
        EXPECT_TRUE(readWholeFile(reference) == readWholeFile(written));
    }
}

// The reader takes the file in chunks; records that straddle two chunks count once, whole, and a
// record cut short by the end of the file never counts.
TEST(rkStreamSameBytes, TheReaderCountsWholeRecordsAcrossChunks)
{
    for (const bool partialTail : {false, true}) {
        SCOPED_TRACE(partialTail);
        rkTestFolder drive;
        rkCameraStream stream("VC_Cam000_TestR", drive.root(), 2048);  // 10495-byte records, 15 MB a pass
        ASSERT_EQ(stream.writeReadTestData(1), 1);
        if (partialTail) {
            const fs::path file = layout::readTestFilePath(drive.root(), "VC_Cam000_TestR");
            fs::resize_file(file, fs::file_size(file) + 10000);
        }
        const double onePassBytes = 1500.0 * 10495;
        stream.startReader();
        ASSERT_TRUE(waitUntil([&] { return stream.readGB() * 1073741824.0 >= 2 * onePassBytes; }));
        stream.stopReader();
        EXPECT_EQ(stream.readerFailure(), "");
        const double bytes = stream.readGB() * 1073741824.0;
        EXPECT_EQ(std::fmod(bytes, 10495.0), 0.0) << "whole records only";
    }
}

// The full 1024 MB: the first file ends with the record that brings it to 1024 MB or more (the
// 2048th of 524297 bytes), the next one of the same minute takes the index 001, and the new
// minute goes on with it. Checked record by record against the bytes each one must have, without
// holding a gigabyte in memory.
TEST(rkStreamSameBytes, AFileRollsOverAfter1024MBWithTheSameBytes)
{
    rkTestFolder drive;
    SteppingClock clock(0, 28);  // from 14:07:00.000; the minute changes at the 2143rd reading
    rkCameraStream stream("VC_Cam000_TestW", drive.root(), 102400);
    const std::uint32_t payloadSize = stream.writeFrameSize();
    const std::uint32_t recordBytes = payloadSize + layout::kHeaderBytes;
    ASSERT_EQ(recordBytes, 524297u);
    stream.setReserveMB(0.0, 64.0);
    stream.startWriter();
    ASSERT_TRUE(
        waitUntil([&] { return readings.load() >= 2200 || !stream.isWriterRunning(); }, std::chrono::minutes(5)));
    stream.stopWriter();
    ASSERT_EQ(stream.writerFailure(), "");
    const std::vector<std::uint8_t>& payload = *stream.writeFrame();

    const std::string hour = std::string(kStream) + "/2016/04/05/14/";
    const int records = readings.load();
    const std::vector<std::pair<std::string, int>> expected = {
        {hour + "2016040514_07_000.vit", 2048},
        {hour + "2016040514_07_001.vit", 2143 - 2048},
        {hour + "2016040514_08_001.vit", records - 2143},
    };
    std::vector<std::string> names;
    for (const auto& [name, count] : expected) names.push_back(name);
    ASSERT_EQ(filesBelow(drive.path()), names);

    int n = 0;
    std::vector<std::uint8_t> record(recordBytes), want(recordBytes);
    for (const auto& [name, count] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fs::file_size(drive.path() / name), static_cast<std::uint64_t>(count) * recordBytes);
        std::ifstream file(drive.path() / name, std::ios::binary);
        for (int i = 0; i < count; ++i, ++n) {
            ASSERT_TRUE(file.read(reinterpret_cast<char*>(record.data()), recordBytes)) << "record " << i;
            const LocalTime t = timeOfReading(n);
            want[0] = static_cast<std::uint8_t>(t.second);
            for (int b = 0; b < 4; ++b) {
                want[1 + b] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(t.milliseconds) >> (8 * b));
                want[5 + b] = static_cast<std::uint8_t>(payloadSize >> (8 * b));
            }
            std::copy(payload.begin(), payload.end(), want.begin() + layout::kHeaderBytes);
            ASSERT_TRUE(record == want) << "record " << n << " differs";
        }
    }
    EXPECT_EQ(n, records) << "every reading a record, every record on the drive";
}
