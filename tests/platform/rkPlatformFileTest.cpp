/*
 * Tests rkPlatformFile on real files: the order and content of writes, what opening replaces or
 * refuses, the lock between writers and readers, dropping cached pages and reserving space. An
 * open that cannot be done returns false, while writing or reserving on an object that is not open
 * throws std::system_error. A writer shuts readers out until it closes, so the tests close the
 * writing object before they read the path again. The lock tests swap in a lock call shared by all
 * files and have to put it back.
 */
#include "platform/rkPlatformFile.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "support/rkTestFolder.h"
#if !defined(_WIN32)
#include "support/rkPageCache.h"
#endif

namespace fs = std::filesystem;
using Mode = rkPlatformFile::Mode;

TEST(rkPlatformFile, WritesAndReadsBackUnbuffered)
{
    rkTestFolder folder;
    const std::string path = (folder.path() / "a.bin").string();
    rkPlatformFile out;
    ASSERT_TRUE(out.open(path, Mode::createForWrite));
    out.write("abc", 3);
    out.write("defg", 4);
    // Without this close the open for reading below would be refused, as the writer still holds
    // the file.
    out.close();

    rkPlatformFile in;
    ASSERT_TRUE(in.open(path, Mode::openForRead));
    char buffer[8] = {};
    // The file holds 7 bytes: the first read takes "abcde", the second gets the remaining 2 and
    // the third finds nothing left.
    EXPECT_EQ(in.read(buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "abcde");
    EXPECT_EQ(in.read(buffer, 5), 2u) << "a short read marks the end of the file";
    EXPECT_EQ(in.read(buffer, 5), 0u);
}

// More pieces than one call of the platform takes (1024 on Linux), of sizes that differ, some empty:
// the file holds them in order, nothing lost or doubled at the seams between calls.
TEST(rkPlatformFile, AGatheredWriteLaysItsPiecesOneAfterAnother)
{
    rkTestFolder folder;
    const std::string path = (folder.path() / "gathered.bin").string();
    std::vector<std::string> texts;
    // 2500 pieces need at least three calls on Linux, for instance 1024, 1024 and 452. Lengths run
    // from 0 to 6 and letters from a to z, so a piece lost, repeated or swapped at a seam changes
    // the text.
    for (int i = 0; i < 2500; ++i)
        texts.push_back(std::string(static_cast<std::size_t>(i % 7), static_cast<char>('a' + i % 26)));
    // A piece is built from a pointer to the text and its length, so texts must stay unchanged
    // until the gathered write is done.
    std::vector<rkPlatformFile::Piece> pieces;
    std::string expected;
    for (const std::string& text : texts) {
        pieces.push_back({text.data(), text.size()});
        expected += text;
    }
    rkPlatformFile out;
    ASSERT_TRUE(out.open(path, Mode::createForWrite));
    // The marks around the gathered write show that it starts where the previous write ended and
    // leaves the position after its last byte.
    out.write("<", 1);
    out.write(pieces.data(), pieces.size());
    out.write(">", 1);
    out.close();
    const std::string full = "<" + expected + ">";
    EXPECT_EQ(readWholeFile(path), std::vector<std::uint8_t>(full.begin(), full.end()));

    rkPlatformFile closed;
    // The first piece is empty (0 % 7), so the exception comes from the file not being open, even
    // with no bytes to write.
    EXPECT_THROW(closed.write(pieces.data(), 1), std::system_error);
}

TEST(rkPlatformFile, OpenForReadNeedsAnExistingFile)
{
    rkTestFolder folder;
    rkPlatformFile in;
    EXPECT_FALSE(in.open((folder.path() / "missing").string(), Mode::openForRead));
    EXPECT_FALSE(in.isOpen());
    // A failed open leaves the object closed, so a write reports an error instead of being lost
    // silently.
    EXPECT_THROW(in.write("x", 1), std::system_error);
}

TEST(rkPlatformFile, CreateReplacesTheEntryAndNeverWritesThroughIt)
{
    // outside holds the file that the entries in folder point to, standing for data that creating
    // a file must not reach.
    rkTestFolder folder, outside;
    const auto target = outside.path() / "evidence.mp4";
    writeWholeFile(target, "recorded video");
    const auto old = folder.path() / "old.bin";
    writeWholeFile(old, "old content");
    // A hard link is the same file under a second name: truncating the entry instead of replacing
    // it would empty the target as well.
    fs::create_hard_link(target, folder.path() / "hard.vit");
    std::vector<std::string> names{"old.bin", "hard.vit"};
#if !defined(_WIN32)
    // Symbolic links and FIFOs as POSIX makes them; the reparse points of Windows have tests of
    // their own in the folder layer.
    fs::create_symlink(target, folder.path() / "link.vit");
    // Opening a FIFO for writing in the ordinary way waits for a reader, so a create that did not
    // replace the entry could hang here.
    ASSERT_EQ(::mkfifo((folder.path() / "fifo.vit").c_str(), 0666), 0);
    names.insert(names.end(), {"link.vit", "fifo.vit"});
#endif

    for (const std::string& name : names) {
        rkPlatformFile out;
        ASSERT_TRUE(out.open((folder.path() / name).string(), Mode::createForWrite)) << name;
        out.write("n", 1);
        out.close();
        // symlink_status looks at the entry itself; fs::status would follow a surviving link and
        // report the regular file behind it.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.path() / name))) << name;
        EXPECT_EQ(readWholeFile(folder.path() / name).size(), 1u) << name;
    }
    EXPECT_EQ(readWholeFile(target).size(), std::string("recorded video").size()) << "the link's target is untouched";
    // The count was 2 after create_hard_link; it falls to 1 because the entry was removed and a
    // new file took its name.
    EXPECT_EQ(fs::hard_link_count(target), 1u) << "only the tool's own link went";
}

TEST(rkPlatformFile, ReadNeverFollowsALinkAndReadsOnlyRegularFiles)
{
    rkTestFolder folder, outside;
    writeWholeFile(outside.path() / "secret", "x");
    fs::create_directory(folder.path() / "dir.vit");
    // A directory can be made on both platforms, so the refusal is tested even where the symbolic
    // link is left out.
    std::vector<std::string> names{"dir.vit"};
#if !defined(_WIN32)
    // The link leads to a readable regular file, so the refusal can only be due to the link.
    fs::create_symlink(outside.path() / "secret", folder.path() / "link.vit");
    names.push_back("link.vit");
#endif
    for (const std::string& name : names) {
        rkPlatformFile in;
        EXPECT_FALSE(in.open((folder.path() / name).string(), Mode::openForRead)) << name;
    }
}

TEST(rkPlatformFile, AWriterKeepsReadersOutAndReadersShare)
{
    rkTestFolder folder;
    const std::string path = (folder.path() / "held.bin").string();
    rkPlatformFile holder;
    ASSERT_TRUE(holder.open(path, Mode::createForWrite));
    holder.write("keep", 4);
    rkPlatformFile reader;
    // Both objects live in one process, so the lock has to work between two opens and not merely
    // between processes.
    EXPECT_FALSE(reader.open(path, Mode::openForRead)) << "not shared while written";
    holder.close();

    rkPlatformFile first, second;
    EXPECT_TRUE(first.open(path, Mode::openForRead)) << "the lock goes with the close";
    EXPECT_TRUE(second.open(path, Mode::openForRead)) << "readers share";
    // A third open for reading, while first and second are still held; it also shows that the
    // refused reader left the content alone.
    EXPECT_EQ(readWholeFile(path).size(), 4u);
}

#if !defined(_WIN32)
// POSIX locks a file after opening it; Windows refuses the open itself by its share mode.
namespace {
// Answers as a system call does, with -1 and the reason in errno; this reason says that locking
// itself is not possible.
int lockFails(int, int)
{
    errno = ENOLCK;
    return -1;
}
// The same return value as lockFails, so errno alone tells that another holder has the file.
int lockBusy(int, int)
{
    errno = EWOULDBLOCK;
    return -1;
}
}  // namespace

// A network share may not lock at all: a read must still open there, a write must not.
TEST(rkPlatformFile, AFileSystemThatCannotLockStillReads)
{
    rkTestFolder folder;
    const std::string path = (folder.path() / "data.vit").string();
    writeWholeFile(path, "data");
    struct Case {
        rkPlatformFile::LockCall call;
        Mode mode;
        bool opens;
    };
    // The first two rows differ only in errno: ENOLCK lets a read go on without a lock,
    // EWOULDBLOCK means somebody holds the file and refuses it. The third row shows that a held
    // lock refuses a writer too.
    const Case cases[] = {
        {&lockFails, Mode::openForRead, true},
        {&lockBusy, Mode::openForRead, false},
        {&lockBusy, Mode::createForWrite, false},
    };
    for (const Case& c : cases) {
        rkPlatformFile::setLockCall(c.call);
        rkPlatformFile file;
        EXPECT_EQ(file.open(path, c.mode), c.opens) << static_cast<int>(c.mode);
        // The substitute applies to every file opened afterwards, so it is taken away within each
        // round; EXPECT_EQ does not leave the loop early, so a mismatch still gets here.
        rkPlatformFile::setLockCall(nullptr);
    }
}

TEST(rkPlatformFile, DropCacheEmptiesTheFilesPagesAfterASync)
{
    rkTestFolder folder;
    const auto path = folder.path() / "cached.bin";
    rkPlatformFile out;
    ASSERT_TRUE(out.open(path.string(), Mode::createForWrite));
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 8; ++i) out.write(block.data(), block.size());
    // The kernel does not discard pages that are still to be written, so without the sync some of
    // the 8 MiB could stay in the cache.
    out.sync();
    // The counter runs on across files and tests, so only its increase is compared.
    const std::uint64_t before = rkPlatformFile::cacheDrops();
    out.dropCache();
    EXPECT_EQ(rkPlatformFile::cacheDrops(), before + 1);
    out.close();
    const std::size_t resident = residentPages(path);
    // The drop itself has been counted by now; only the look at the cache is skipped.
    if (resident == kUnknownResidency) GTEST_SKIP() << "the file system does not tell";
    EXPECT_EQ(resident, 0u) << "a synced file's pages leave the cache";
}
#endif

// Space reserved without writing: the file has its length and reads as zeros, and on Linux its
// blocks are the file system's at once.
TEST(rkPlatformFile, PreallocatedSpaceHasItsLengthAndReadsAsZeros)
{
    rkTestFolder folder;
    const fs::path path = folder.path() / "placeholder.bin";
    constexpr std::uint64_t kBytes = 8u << 20;
    {
        rkPlatformFile file;
        ASSERT_TRUE(file.open(path.string(), Mode::createForWrite));
        // GTEST_SKIP returns from the whole test, so nothing below runs on a file without its
        // reserved space.
        if (!file.preallocate(kBytes)) GTEST_SKIP() << "this file system cannot reserve space without writing it";
        file.close();
    }
    EXPECT_EQ(fs::file_size(path), kBytes);
#if !defined(_WIN32)
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // st_blocks counts units of 512 bytes whatever the file system's block size, so 8 MiB needs at
    // least 16384. A sparse file would have the right length but fewer blocks.
    EXPECT_GE(static_cast<std::uint64_t>(st.st_blocks) * 512u, kBytes);
#endif
    rkPlatformFile in;
    ASSERT_TRUE(in.open(path.string(), Mode::openForRead));
    // Filled with x beforehand, so the zeros found afterwards must have come from the file.
    std::string content(kBytes, 'x');
    EXPECT_EQ(in.read(content.data(), content.size()), kBytes);
    EXPECT_EQ(content.find_first_not_of('\0'), std::string::npos);
    rkPlatformFile closed;
    EXPECT_THROW(closed.preallocate(kBytes), std::system_error) << "a file not open";
}
