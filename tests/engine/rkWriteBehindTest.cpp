#include "engine/rkWriteBehind.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/rkCameraStream.h"
#include "platform/rkPlatformFile.h"
#include "support/rkPageCache.h"
#include "support/rkTestFolder.h"

namespace fs = std::filesystem;

// What a file holds in memory but not on the drive never grows past two chunks, whatever the
// record size, and nothing is pending once the file is finished.
TEST(rkWriteBehind, PendingDataStaysWithinTwoChunks)
{
    rkTestFolder folder;
    constexpr std::uint64_t kChunk = 1 << 20;
    for (const std::size_t record : {std::size_t{9}, std::size_t{10495}, std::size_t{524297}}) {
        rkPlatformFile file;
        ASSERT_TRUE(file.open((folder.path() / "data.vit").string(), rkPlatformFile::Mode::createForWrite));
        rkWriteBehind writeBehind(kChunk);
        writeBehind.begin();
        const std::string bytes(record, 'r');
        std::uint64_t mostPending = 0;
        while (writeBehind.written() < 12 * kChunk) {
            file.write(bytes.data(), bytes.size());
            writeBehind.wrote(file, bytes.size());
            mostPending = std::max(mostPending, writeBehind.pending());
        }
        EXPECT_LE(mostPending, 2 * kChunk + 2 * record) << record;
        EXPECT_GE(mostPending, kChunk) << "chunks are sent whole, not record by record";
        writeBehind.finish(file);
        EXPECT_EQ(writeBehind.pending(), 0u);
        file.close();
    }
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
    ASSERT_TRUE(waitUntil([&] {
        if (!fs::exists(folder)) return false;
        for (const std::string& file : filesBelow(folder)) {
            const std::size_t pages = residentPages(folder / file);
            if (pages != kUnknownResidency) mostResident = std::max(mostResident, pages);
        }
        return stream.writtenGB() * 1024 >= 48.0;
    }));
    stream.stopWriter();
    constexpr std::size_t kBoundPages = (2 * rkWriteBehind::kChunkBytes + 2 * 524297) / 4096 + 2;
    EXPECT_LE(mostResident, kBoundPages) << "while writing";
    for (const std::string& file : filesBelow(folder)) {
        const std::size_t pages = residentPages(folder / file);
        if (pages != kUnknownResidency) EXPECT_EQ(pages, 0u) << file << ": all of it on the drive after the stop";
    }
}
