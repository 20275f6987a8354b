#include "platform/rkPlatformWriteBehind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/rkPlatformFile.h"
#include "support/rkTestFolder.h"

// What a file holds in memory but not on the drive never grows past two chunks, whatever the
// record size, and nothing is pending once the file is finished.
TEST(rkPlatformWriteBehind, PendingDataStaysWithinTwoChunks)
{
    rkTestFolder folder;
    constexpr std::uint64_t kChunk = 1 << 20;
    for (const std::size_t record : {std::size_t{9}, std::size_t{10495}, std::size_t{524297}}) {
        rkPlatformFile file;
        ASSERT_TRUE(file.open((folder.path() / "data.vit").string(), rkPlatformFile::Mode::createForWrite));
        rkPlatformWriteBehind writeBehind(kChunk);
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

namespace {

std::vector<std::uint64_t> waitedFor;

void recordWait(std::uint64_t bytes)
{
    waitedFor.push_back(bytes);
}

}  // namespace

// Where a part of a file can be waited for by itself, a chunk reaches the count a piece at a time,
// so a slow drive's bytes count as they arrive; elsewhere whole chunks count at once.
TEST(rkPlatformWriteBehind, BytesReachTheCountAPieceAtATime)
{
    rkTestFolder folder;
    rkPlatformFile file;
    ASSERT_TRUE(file.open((folder.path() / "data.vit").string(), rkPlatformFile::Mode::createForWrite));
    rkPlatformWriteBehind writeBehind;
    writeBehind.begin();
    waitedFor.clear();
    rkPlatformWriteBehind::setWaitHook(&recordWait);
    std::vector<std::uint64_t> counted;
    const auto stored = [&] { counted.push_back(writeBehind.onDrive()); };
    const std::string megabyte(1 << 20, 'r');
    for (int i = 0; i < 12; ++i) {
        file.write(megabyte.data(), megabyte.size());
        writeBehind.wrote(file, megabyte.size(), stored);
    }
    writeBehind.finish(file, stored);
    rkPlatformWriteBehind::setWaitHook(nullptr);
    file.close();

    ASSERT_FALSE(counted.empty());
    EXPECT_EQ(counted.back(), 12u << 20) << "all of it counted by the end";
    const std::uint64_t piece = rkPlatformFile::writeBackPieceBytes();
    const std::uint64_t step = piece == 0 ? rkPlatformWriteBehind::kChunkBytes + (1 << 20) : piece;
    std::uint64_t before = 0;
    for (const std::uint64_t onDrive : counted) {
        EXPECT_GT(onDrive, before) << "each report adds to the count";
        EXPECT_LE(onDrive - before, step) << "no lump larger than a piece";
        before = onDrive;
    }
    for (const std::uint64_t bytes : waitedFor) EXPECT_LE(bytes, step);
    if (piece != 0) {
        EXPECT_GE(counted.size(), (12u << 20) / piece);
    }
}

// A drive that takes a piece slowly gets about a second of its work on its way, never less than
// two pieces; a quick one gets a whole chunk, reached by doubling rather than at once.
TEST(rkPlatformWriteBehind, TheWindowFitsWhatTheDriveTakesInASecond)
{
    constexpr std::uint64_t kKB = 1024;
    constexpr std::uint64_t kMB = 1024 * kKB;
    struct Case {
        std::uint64_t now;
        double seconds;  // for a quarter megabyte
        std::uint64_t fitted;
    };
    const Case cases[] = {
        {4 * kMB, 0.25, 1 * kMB},    // 1 MB/s
        {4 * kMB, 1.0, 512 * kKB},   // 0.25 MB/s: two pieces at least
        {4 * kMB, 0.0, 4 * kMB},     // found there already
        {4 * kMB, 0.001, 4 * kMB},   // 250 MB/s: a chunk at most
        {512 * kKB, 0.0, 1 * kMB},   // grows by doubling
        {1 * kMB, 0.125, 2 * kMB},   // 2 MB/s, within a doubling
        {1 * kMB, 0.0625, 2 * kMB},  // 4 MB/s, past a doubling
        {3 * kMB, 0.0001, 4 * kMB},  // a doubling capped at the chunk
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rkPlatformWriteBehind::fittedWindow({c.now, 512 * kKB, 4 * kMB}, 256 * kKB, c.seconds), c.fitted)
            << c.now << " after " << c.seconds << " s";
    }
}
