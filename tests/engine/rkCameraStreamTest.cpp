/*
 * Exercises a camera stream through its public calls: configuration, copy assignment, restart, and
 * the counters left after a stop. Writers run concurrently with the test and write real files into
 * test folders, so the tests poll with waitUntil until a counter or file index moves, then stop
 * the stream and check it. A payload exists only once a run or the writing of read test data has
 * made it, which is why several tests do one of these first.
 */
#include "engine/rkCameraStream.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/rkTestFolder.h"

TEST(rkCameraStream, ConfigurationSizesPayloadsButAllocatesNothingYet)
{
    rkCameraStream stream("VC_Cam000_TestW", "/nowhere/", 102400);
    EXPECT_EQ(stream.frameRate(), 25u);
    // 102400 kbps * 1024 / 8 bits / 25 frames gives 524288 bytes a frame, known before any buffer
    // exists.
    EXPECT_EQ(stream.writeFrameSize(), 524288u);
    EXPECT_EQ(stream.readFrameSize(), 524288u);
    EXPECT_EQ(stream.writeFrame(), nullptr) << "a stream that never runs holds no payload";
    EXPECT_EQ(stream.readFrame(), nullptr);

    stream.configure(0, "VC_Cam001_TestR", "/elsewhere/");
    EXPECT_EQ(stream.writeFrameSize(), 0u);
    EXPECT_EQ(stream.name(), "VC_Cam001_TestR");
    EXPECT_EQ(stream.drivePath(), "/elsewhere/");
}

TEST(rkCameraStream, ANeverRunStreamReadsZeroEverywhere)
{
    rkCameraStream stream("VC_Cam000_TestW", "/nowhere/", 2048);
    for (const rkStreamCounters::Measure& moved : {stream.writeMeasure(false), stream.readMeasure(false)}) {
        EXPECT_FALSE(moved.begun);
        EXPECT_EQ(moved.mb, 0.0);
    }
    EXPECT_EQ(stream.getAverageWriteRate(), 0.0);
    EXPECT_EQ(stream.getAverageReadRate(), 0.0);
    EXPECT_FALSE(stream.isWriterRunning());
    stream.stopWriter();  // idle: returns at once
    stream.stopReader();
    EXPECT_FALSE(stream.isWriterRunning());
}

TEST(rkCameraStream, CopyAssignmentCopiesSettingsAndBytesButKeepsCounters)
{
    rkTestFolder folder;
    rkCameraStream running("VC_Cam000_TestW", folder.root(), 32);
    running.startWriter();
    // Some bytes must have been counted, or the check that assignment keeps the counters would
    // compare zero with zero.
    ASSERT_TRUE(waitUntil([&] { return running.writtenGB() > 0; }));
    running.stopWriter();
    const double written = running.writtenGB();
    const std::int32_t index = running.fileIndex();

    rkTestFolder other;
    rkCameraStream source("VC_Cam007_TestR", other.root(), 2048);
    // Zero passes write no file but still build the read payload, so the source has bytes to copy.
    ASSERT_EQ(source.writeReadTestData(0), 1);
    running = source;
    EXPECT_EQ(running.name(), "VC_Cam007_TestR");
    EXPECT_EQ(running.drivePath(), other.root());
    ASSERT_NE(running.readFrame(), nullptr);
    EXPECT_EQ(*running.readFrame(), *source.readFrame());
    EXPECT_EQ(running.bitrateKbps(), 2048u);
    EXPECT_EQ(running.writeFrameSize(), 10486u);
    EXPECT_EQ(running.writtenGB(), written);
    EXPECT_EQ(running.fileIndex(), index);

    // Assigning through a reference avoids the compiler warning that a plain self-assignment can
    // raise.
    const rkCameraStream& itself = running;
    running = itself;  // onto itself: nothing changes
    EXPECT_EQ(running.name(), "VC_Cam007_TestR");
}

// A copy writes as its source would: a plan that grows copies its drives' streams.
TEST(rkCameraStream, CopyAssignmentKeepsTheFileLimitAndTheReserve)
{
    rkTestFolder drive;
    rkCameraStream shortFiles("VC_Cam000_TestW", drive.root(), 32);
    // 0.001 MB is about 1049 bytes. At 32 kbps a record takes 173 bytes (164 of payload, 9 of
    // header), so a file passes the limit at its 7th record with 1211 bytes, well below the 4096
    // checked later.
    shortFiles.setFileLimitMB(0.001);
    rkCameraStream copy("VC_Cam001_TestW", drive.root(), 32);
    copy = shortFiles;
    copy.startWriter();
    // Index 2 means two files have been filled. The wait also ends if the writer gives up, so its
    // failure text is reported instead of a bare timeout.
    EXPECT_TRUE(waitUntil([&] { return copy.fileIndex() >= 2 || !copy.isWriterRunning(); }));
    copy.stopWriter();
    EXPECT_EQ(copy.writerFailure(), "");
    const std::filesystem::path written = drive.path() / "KorvelRecordingTest";
    ASSERT_GE(filesBelow(written).size(), 2u);
    for (const std::string& file : filesBelow(written))
        EXPECT_LT(std::filesystem::file_size(written / file), 4096u) << file << ": files of about 1 KB each";

    rkCameraStream nothingSpare("VC_Cam002_TestW", drive.root(), 32);
    nothingSpare.setReserveMB(1e15, 1.0);
    // Assignment leaves the byte count of the earlier run in place, so the final check for 0.0
    // also shows that the new run cleared it before giving up.
    copy = nothingSpare;
    copy.startWriter();
    EXPECT_TRUE(waitUntil([&] { return !copy.isWriterRunning(); })) << "no drive keeps a reserve of 1e15 MB";
    EXPECT_EQ(copy.writerFailure(), "The drive's free space fell to the 2048 MB reserve");
    EXPECT_EQ(copy.writtenGB(), 0.0);
}

TEST(rkCameraStream, CopiedPayloadIsADeepCopy)
{
    rkTestFolder folder;
    // Held by pointer so that the source can be destroyed before the copy is read; a payload
    // shared by plain address would dangle then.
    auto source = std::make_unique<rkCameraStream>("VC_Cam000_TestR", folder.root(), 64);
    ASSERT_EQ(source->writeReadTestData(1), 1);
    const std::vector<std::uint8_t> bytes = *source->readFrame();

    rkCameraStream copy("x", "/", 0);
    copy = *source;
    source.reset();
    ASSERT_NE(copy.readFrame(), nullptr);
    EXPECT_EQ(*copy.readFrame(), bytes);
    EXPECT_EQ(copy.writeFrame(), nullptr) << "what the source never made is not made by the copy";
}

TEST(rkCameraStream, RestartingARunningWriterStartsOver)
{
    rkTestFolder drive;
    rkCameraStream stream("VC_Cam000_TestW", drive.root(), 32);
    stream.setFileLimitMB(0.001);
    stream.startWriter();
    ASSERT_TRUE(waitUntil([&] { return stream.fileIndex() >= 3; }));
    // The next run's files are large enough that its sequence number stays where it starts.
    stream.setFileLimitMB(rkCameraStream::kFileLimitMB);
    // No stop comes before this start: the call itself has to end the run in progress, whose index
    // is already 3 or more.
    stream.startWriter();
    EXPECT_TRUE(stream.isWriterRunning());
    ASSERT_TRUE(waitUntil([&] { return stream.writtenGB() > 0; }));
    EXPECT_EQ(stream.fileIndex(), 0) << "a new run begins again at file 0";
    stream.stopWriter();
    EXPECT_FALSE(stream.isWriterRunning());
}

TEST(rkCameraStream, CountersStayReadableAfterStop)
{
    rkTestFolder folder;
    rkCameraStream stream("VC_Cam000_TestW", folder.root(), 256);
    stream.startWriter();
    ASSERT_TRUE(waitUntil([&] { return stream.writeMeasure(false).mb > 0; }));
    stream.stopWriter();
    const double written = stream.writtenGB();
    EXPECT_GT(written, 0) << "a stop resets nothing";
    // With true the span ends at the stop; with false, as in the wait below, it runs up to the
    // moment of reading.
    const rkStreamCounters::Measure atStop = stream.writeMeasure(true);
    EXPECT_TRUE(atStop.begun);
    // Exact equality holds because scaling a double by 1024 changes only its exponent.
    EXPECT_EQ(atStop.mb, written * 1024.0);
    // Read again later, the run is still judged up to its stop.
    ASSERT_TRUE(waitUntil([&] { return stream.writeMeasure(false).atMs > atStop.atMs; }));
    EXPECT_EQ(stream.writeMeasure(true).atMs, atStop.atMs);
    EXPECT_EQ(stream.writtenGB(), written);
}
