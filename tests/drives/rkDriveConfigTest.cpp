/*
 * Checks the drive record, which holds a drive name, a camera count and a bitrate and hands out
 * one writer and one reader stream per camera. Streams come into being when first asked for, so
 * the tests mix streams already made with ones made later and expect both to follow the same
 * settings. Setters change the record's own fields, and reconfigureStreams carries them to the
 * streams. Copying, starting, resetting and running out of memory are checked against that rule.
 */
#include "drives/rkDriveConfig.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <fstream>

#include "drives/rkTestMode.h"
#include "support/rkTestFolder.h"

namespace {

rkDriveConfig configured(const std::string& drive, std::uint32_t cameras, std::uint32_t kbps, bool ignore = false)
{
    rkDriveConfig config;
    config.applySettings(drive, cameras, kbps, ignore);
    return config;
}

}  // namespace

TEST(rkDriveConfig, StreamsAreNamedPerCameraAndCarryDriveAndBitrate)
{
    const rkDriveConfig config = configured("/mnt/video1/", 3, 2048);
    ASSERT_EQ(config.cameraCount(), 3u);
    const char* writers[] = {"VC_Cam000_TestW", "VC_Cam001_TestW", "VC_Cam002_TestW"};
    const char* readers[] = {"VC_Cam000_TestR", "VC_Cam001_TestR", "VC_Cam002_TestR"};
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(config.writer(i)->name(), writers[i]);
        EXPECT_EQ(config.reader(i)->name(), readers[i]);
        EXPECT_EQ(config.writer(i)->drivePath(), "/mnt/video1/");
        EXPECT_EQ(config.reader(i)->bitrateKbps(), 2048u);
    }
    EXPECT_TRUE(config.isConfigured());
    EXPECT_FALSE(config.isIgnored());
    EXPECT_EQ(config.bitrateKbps(), 2048u);

    // Three digits are a minimum width, not a limit: index 1234 keeps its four digits. The count
    // is 1235 because the last valid index is one below it.
    rkDriveConfig big;
    big.createStreams(1235);
    EXPECT_EQ(big.writer(1234)->name(), "VC_Cam1234_TestW");
}

TEST(rkDriveConfig, TheLargestPlanHoldsNoPayloadUntilAStreamRuns)
{
    // 9999 cameras at 102400 kbps would need about 20 GB of payload if every stream held its own.
    rkDriveConfig config = configured("/mnt/video1/", 9999, 102400);
    const rkDriveConfig workingCopy = config;
    // The cast gives both pointers in the braced list the same type, without which the loop's list
    // type could not be deduced.
    for (const rkDriveConfig* c : {static_cast<const rkDriveConfig*>(&config), &workingCopy}) {
        ASSERT_EQ(c->cameraCount(), 9999u);
        for (std::uint32_t i = 0; i < 9999; ++i) {
            ASSERT_EQ(c->writer(i)->writeFrame(), nullptr);
            ASSERT_EQ(c->reader(i)->readFrame(), nullptr);
        }
        // The frame size follows from the bitrate alone, so it is known while the payload pointer
        // is still null.
        EXPECT_EQ(c->writer(9998)->writeFrameSize(), 524288u);
    }
}

TEST(rkDriveConfig, StreamsMadeOnUseCarryTheSettingsOfTheLastCreateOrReconfigure)
{
    rkDriveConfig config = configured("/a/", 3, 64);
    // Made before the setters run, so it stands for the streams that already exist when the fields
    // change.
    rkCameraStream* first = config.writer(0);
    // Changed fields reach the streams only through reconfigureStreams, made or not yet made.
    config.setDriveName("/b/");
    config.setBitrateKbps(2048);
    // This stream is first made here, after setDriveName("/b/"), and still gets "/a/": new streams
    // take the settings last applied, not the current fields.
    EXPECT_EQ(config.writer(1)->drivePath(), "/a/");
    EXPECT_EQ(config.reader(2)->bitrateKbps(), 64u);
    config.reconfigureStreams();
    EXPECT_EQ(config.writer(0), first) << "reconfiguring keeps the streams";
    EXPECT_EQ(first->drivePath(), "/b/");
    EXPECT_EQ(config.writer(2)->drivePath(), "/b/");
    EXPECT_EQ(config.reader(1)->bitrateKbps(), 2048u);
    EXPECT_EQ(config.writer(3), nullptr) << "no stream beyond the camera count";

    // A copy taken before a stream is made still makes it from the source's settings.
    rkDriveConfig late = configured("/c/", 9999, 32);
    // Makes one stream in the source, so that the copy below meets both a made stream and 9998
    // unmade writers.
    late.writer(0)->setFileLimitMB(1.0);
    const rkDriveConfig copy = late;
    EXPECT_EQ(copy.writer(9998)->name(), "VC_Cam9998_TestW");
    EXPECT_EQ(copy.writer(9998)->drivePath(), "/c/");
    EXPECT_NE(copy.writer(0), late.writer(0));
    EXPECT_EQ(copy.writer(0)->drivePath(), "/c/");
}

TEST(rkDriveConfig, CreateStreamsWithZeroAndReconfigureWithoutStreams)
{
    rkDriveConfig config = configured("/a/", 2, 64);
    config.createStreams(0);
    EXPECT_EQ(config.cameraCount(), 0u);
    config.setBitrateKbps(128);
    // With no streams to update, reconfiguring still counts as success and makes none.
    EXPECT_TRUE(config.reconfigureStreams());
    EXPECT_EQ(config.cameraCount(), 0u);
}

TEST(rkDriveConfig, ReconfigureAppliesTheNewDriveAndBitrateToEveryStream)
{
    rkDriveConfig config = configured("/a/", 2, 64);
    config.setDriveName("/b/");
    config.setBitrateKbps(102400);
    config.reconfigureStreams();
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(config.writer(i)->drivePath(), "/b/");
        EXPECT_EQ(config.reader(i)->writeFrameSize(), 524288u);
    }
}

TEST(rkDriveConfig, ACopyOwnsItsStreams)
{
    auto source = std::make_unique<rkDriveConfig>(configured("/mnt/x/", 2, 512, /*ignore*/ true));
    // Made before the copy, so that the copy has a stream of its own to show for it.
    rkCameraStream* original = source->writer(0);
    rkDriveConfig copy;
    copy = *source;
    // The source goes before the copy is read, so the checks below fail if the copy leaned on its
    // streams or settings.
    source.reset();
    ASSERT_EQ(copy.cameraCount(), 2u);
    EXPECT_NE(copy.writer(0), original);
    EXPECT_EQ(copy.writer(1)->name(), "VC_Cam001_TestW");
    EXPECT_EQ(copy.writer(1)->bitrateKbps(), 512u);
    EXPECT_EQ(copy.driveNameText(), "/mnt/x/");
    EXPECT_TRUE(copy.isIgnored());
    EXPECT_TRUE(copy.isConfigured());
    EXPECT_EQ(copy.bitrateKbps(), 512u);

    const rkDriveConfig& itself = copy;
    // An assignment that emptied its destination before reading the source would lose both streams
    // here.
    copy = itself;
    EXPECT_EQ(copy.cameraCount(), 2u);
    copy = rkDriveConfig();
    EXPECT_EQ(copy.cameraCount(), 0u) << "copying an empty record empties the destination";
    EXPECT_EQ(copy.driveNameText(), "");
}

TEST(rkDriveConfig, DriveNamesAreNeverCut)
{
    rkDriveConfig config;
    // The root is 302 characters long, 300 letters between two slashes, and must come back whole.
    const std::string longRoot = "/" + std::string(300, 'd') + "/";
    EXPECT_TRUE(config.setDriveName(longRoot));
    EXPECT_EQ(config.driveNameText(), longRoot);
    // A name of exactly kDriveNameSize characters is already too long, so the limit itself is
    // excluded.
    EXPECT_FALSE(config.setDriveName(std::string(rkDriveConfig::kDriveNameSize, 'x')));
    EXPECT_EQ(config.driveNameText(), longRoot) << "a name that does not fit is refused whole";
}

TEST(rkDriveConfig, StartStreamsStartsOnlyTheFirstStreamsOfTheMode)
{
    rkTestFolder drive;
    rkDriveConfig config = configured(drive.root(), 5, 32);

    config.startStreams(rkTestMode::write);
    EXPECT_TRUE(config.writer(0)->isWriterRunning());
    EXPECT_FALSE(config.reader(0)->isReaderRunning());
    for (std::uint32_t i = 1; i < 5; ++i) EXPECT_FALSE(config.writer(i)->isWriterRunning());

    // The writer is still running from the first call; this second call must leave it running and
    // add the reader.
    config.startStreams(rkTestMode::writeAndRead);
    EXPECT_TRUE(config.writer(0)->isWriterRunning());
    EXPECT_TRUE(config.reader(0)->isReaderRunning());
    for (std::uint32_t i = 1; i < 5; ++i) EXPECT_FALSE(config.reader(i)->isReaderRunning());

    config.reset();
    EXPECT_EQ(config.cameraCount(), 0u) << "reset stops and destroys the streams";
    EXPECT_EQ(config.driveNameText(), "");
    EXPECT_EQ(config.bitrateKbps(), 0u);
    EXPECT_FALSE(config.isConfigured());
    EXPECT_FALSE(config.isIgnored());
}

#if !defined(_WIN32)  // the address-space cap is POSIX's
// Under an address space capped just above its current size, a record of two million cameras is
// made all the same, because its streams are made on use; using more of them than the cap allows
// fails with bad_alloc and leaves the record as it was. Exits 0 when both hold.
void createStreamsUnderACappedAddressSpace()
{
    rkDriveConfig config;
    config.applySettings("/mnt/x/", 2, 64, false);
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    // The first field of statm is the total size in pages, so 50000 pages give 204800000 bytes
    // plus 67108864 of headroom, a cap of 271908864.
    const rlim_t cap = static_cast<rlim_t>(pages) * 4096 + (64 << 20);
    // Lowering the hard limit along with the soft one cannot be undone by an ordinary process, so
    // this must run in a process of its own.
    const rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
    constexpr std::uint32_t kCameras = 2000000;
    config.createStreams(kCameras);
    if (config.cameraCount() != kCameras) std::_Exit(1);
    try {
        // Each call makes one more writer, until an allocation hits the cap.
        for (std::uint32_t i = 0; i < kCameras; ++i) config.writer(i);
    } catch (const std::bad_alloc&) {
        // Camera 0's writer was made early in the loop, so asking for it again needs no new stream
        // while memory is short.
        const bool intact = config.cameraCount() == kCameras && config.writer(0)->name() == "VC_Cam000_TestW";
        std::_Exit(intact ? 0 : 3);
    }
    // Reached only if all two million writers fitted under the cap, which means the test proved
    // nothing; 1 and 3 report a wrong count and a damaged record.
    std::_Exit(2);
}

TEST(rkDriveConfigDeathTest, ACameraCountCostsNoMemoryUntilItsStreamsAreUsed)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer run-times reserve more address space than the cap allows";
#endif
    // This style runs the test program afresh for the child instead of continuing from a fork, so
    // threads started by earlier tests play no part.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(createStreamsUnderACappedAddressSpace(), ::testing::ExitedWithCode(0), "");
}
#endif
