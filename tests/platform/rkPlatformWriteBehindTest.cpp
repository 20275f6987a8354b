#include "platform/rkPlatformWriteBehind.h"

#include <gtest/gtest.h>

#include <algorithm>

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
