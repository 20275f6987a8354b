#include "platform/rkPlatformFile.h"

#include <gtest/gtest.h>

#include <system_error>

#include "support/rkTestFolder.h"

using Mode = rkPlatformFile::Mode;

TEST(rkPlatformFile, WritesAndReadsBackUnbuffered)
{
    rkTestFolder folder;
    const std::string path = (folder.path() / "a.bin").string();
    rkPlatformFile out;
    ASSERT_TRUE(out.open(path, Mode::createForWrite));
    out.write("abc", 3);
    out.write("defg", 4);
    out.close();

    rkPlatformFile in;
    ASSERT_TRUE(in.open(path, Mode::openForRead));
    char buffer[8] = {};
    EXPECT_EQ(in.read(buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "abcde");
    EXPECT_EQ(in.read(buffer, 5), 2u) << "a short read marks the end of the file";
    EXPECT_EQ(in.read(buffer, 5), 0u);
}

TEST(rkPlatformFile, OpenForReadNeedsAnExistingFile)
{
    rkTestFolder folder;
    rkPlatformFile in;
    EXPECT_FALSE(in.open((folder.path() / "missing").string(), Mode::openForRead));
    EXPECT_FALSE(in.isOpen());
    EXPECT_THROW(in.write("x", 1), std::system_error);
}

TEST(rkPlatformFile, CreateForWriteTruncatesAnOldFile)
{
    rkTestFolder folder;
    const auto path = folder.path() / "old.bin";
    writeWholeFile(path, "old content");
    rkPlatformFile out;
    ASSERT_TRUE(out.open(path.string(), Mode::createForWrite));
    out.write("n", 1);
    out.close();
    EXPECT_EQ(readWholeFile(path).size(), 1u);
}

TEST(rkPlatformFile, IsNotSharedAndAFailedOpenLeavesTheContent)
{
    rkTestFolder folder;
    const std::string path = (folder.path() / "held.bin").string();
    rkPlatformFile holder;
    ASSERT_TRUE(holder.open(path, Mode::createForWrite));
    holder.write("keep", 4);

    for (const Mode mode : {Mode::createForWrite, Mode::openForRead}) {
        rkPlatformFile second;
        EXPECT_FALSE(second.open(path, mode));
    }
    holder.close();
    EXPECT_EQ(readWholeFile(path).size(), 4u) << "a refused create must not truncate";

    rkPlatformFile after;
    EXPECT_TRUE(after.open(path, Mode::openForRead)) << "the lock goes with the close";
}
