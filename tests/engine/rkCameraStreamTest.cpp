#include "engine/rkCameraStream.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/rkTestFolder.h"

TEST(rkCameraStream, ConfigurationSizesPayloadsButAllocatesNothingYet)
{
    rkCameraStream stream("VC_Cam000_TestW", "/nowhere/", 102400);
    EXPECT_EQ(stream.frameRate(), 25u);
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
    EXPECT_EQ(stream.getCurrentWriteRate(), 0.0);
    EXPECT_EQ(stream.getCurrentReadRate(), 0.0);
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
    ASSERT_TRUE(waitUntil([&] { return running.writtenGB() > 0; }));
    running.stopWriter();
    const double written = running.writtenGB();
    const std::int32_t index = running.fileIndex();

    rkTestFolder other;
    rkCameraStream source("VC_Cam007_TestR", other.root(), 2048);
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

    const rkCameraStream& itself = running;
    running = itself;  // onto itself: nothing changes
    EXPECT_EQ(running.name(), "VC_Cam007_TestR");
}

TEST(rkCameraStream, CopiedPayloadIsADeepCopy)
{
    rkTestFolder folder;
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
    ASSERT_TRUE(waitUntil([&] { return stream.getCurrentWriteRate() > 0; }));
    stream.stopWriter();
    const double written = stream.writtenGB();
    EXPECT_GT(written, 0) << "a stop resets nothing";
    EXPECT_GT(stream.getAverageWriteRate(), 0);
    // The current rate goes stale 2 s after the last window; the data written stays counted.
    ASSERT_TRUE(waitUntil([&] { return stream.getCurrentWriteRate() == 0.0; }));
    EXPECT_EQ(stream.writtenGB(), written);
    EXPECT_GT(stream.getAverageWriteRate(), 0);
}
