#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

#include "support/rkTestFaultMount.h"
#include "support/rkTestFolder.h"
#include "support/rkTestFrozenDrive.h"
#include "support/rkTestTool.h"

// The drives that fail and stall for the fault tests, tried on their own: they must fail and stall
// for real, let go when told, and leave nothing behind.

namespace fs = std::filesystem;

namespace {

// A system call made on a thread of its own, so that the test can watch it being held. Declare it
// before the drive it calls into: the drive's destructor releases the call, then this joins.
class rkBlockingCall {
public:
    void start(std::function<int()> call)
    {
        thread_ = std::jthread([this, call = std::move(call)] {
            const int result = call();
            error_ = result < 0 ? errno : 0;
            result_ = result;
            returned_ = true;
        });
    }
    bool returned() const { return returned_; }
    bool waitForReturn() const
    {
        return waitUntil([this] { return returned(); }, std::chrono::seconds(10));
    }
    int result() const { return result_; }
    int error() const { return error_; }

private:
    std::atomic<int> result_{0};
    std::atomic<int> error_{0};
    std::atomic<bool> returned_{false};
    std::jthread thread_;
};

int openForWriting(const fs::path& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

}  // namespace

TEST(FaultMount, NormalModePassesThroughAndErrorModeFailsEveryCallWithEio)
{
    rkTestFaultMount drive;
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();

    // What is written through the mount lands in the backing folder, and back.
    const std::string content = "recorded through the mount\n";
    writeWholeFile(drive.path() / "before.vit", content);
    EXPECT_EQ(readWholeFile(drive.backing() / "before.vit"), std::vector<std::uint8_t>(content.begin(), content.end()));
    fs::create_directory(drive.path() / "folder");
    fs::rename(drive.path() / "before.vit", drive.path() / "folder" / "moved.vit");
    EXPECT_EQ(filesBelow(drive.backing()), std::vector<std::string>{"folder/moved.vit"});

    const int open = openForWriting(drive.path() / "open.vit");
    ASSERT_GE(open, 0) << std::generic_category().message(errno);
    ASSERT_TRUE(drive.setMode(rkTestFaultMount::Mode::error));

    // A new file, a write to a file opened before, a stat, a listing and the drive's size.
    errno = 0;
    EXPECT_LT(openForWriting(drive.path() / "during.vit"), 0);
    EXPECT_EQ(errno, EIO);
    errno = 0;
    EXPECT_EQ(::write(open, content.data(), content.size()), -1);
    EXPECT_EQ(errno, EIO);
    struct stat status {};
    errno = 0;
    EXPECT_EQ(::stat((drive.path() / "folder").c_str(), &status), -1);
    EXPECT_EQ(errno, EIO);
    std::error_code error;
    fs::directory_iterator listing(drive.path(), error);
    EXPECT_EQ(error, std::errc::io_error);
    EXPECT_EQ(fs::space(drive.path(), error).capacity, static_cast<std::uintmax_t>(-1));
    EXPECT_EQ(error, std::errc::io_error);
    EXPECT_FALSE(fs::exists(drive.backing() / "during.vit"));
    EXPECT_EQ(fs::file_size(drive.backing() / "open.vit"), 0u);

    // Back to normal, the same calls work on the same handle.
    ASSERT_TRUE(drive.setMode(rkTestFaultMount::Mode::normal));
    EXPECT_EQ(::write(open, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    EXPECT_EQ(::close(open), 0);
    EXPECT_EQ(fs::file_size(drive.backing() / "open.vit"), content.size());
    const int after = openForWriting(drive.path() / "after.vit");
    EXPECT_GE(after, 0) << std::generic_category().message(errno);
    if (after >= 0) ::close(after);
}

TEST(FaultMount, HangModeHoldsAStatUntilTheModeGoesBackToNormal)
{
    rkBlockingCall statting;
    rkTestFaultMount drive;
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    const std::string content = "twelve bytes";
    writeWholeFile(drive.backing() / "file.vit", content);

    ASSERT_TRUE(drive.setMode(rkTestFaultMount::Mode::hang));
    const fs::path file = drive.path() / "file.vit";
    struct stat status {};
    statting.start([file, &status] { return ::stat(file.c_str(), &status); });
    ASSERT_TRUE(drive.waitForHeldCalls(1)) << "the stat never reached the file system";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(statting.returned()) << "a stat in hang mode came back by itself";
    // The control works while the call hangs, and does not itself touch the mount.
    EXPECT_EQ(drive.heldCalls(), 1);

    ASSERT_TRUE(drive.setMode(rkTestFaultMount::Mode::normal));
    ASSERT_TRUE(statting.waitForReturn()) << "the stat was not released by the change to normal";
    EXPECT_EQ(statting.result(), 0) << std::generic_category().message(statting.error());
    EXPECT_EQ(status.st_size, static_cast<off_t>(content.size()));
    EXPECT_TRUE(waitUntil([&] { return drive.heldCalls() == 0; }, std::chrono::seconds(10)));
}

TEST(FaultMount, CallsHeldInHangMeetTheErrorModeThatFollows)
{
    rkBlockingCall writing, creating;
    rkTestFaultMount drive;
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    const int open = openForWriting(drive.path() / "open.vit");
    ASSERT_GE(open, 0) << std::generic_category().message(errno);

    ASSERT_TRUE(drive.setMode(rkTestFaultMount::Mode::hang));
    writing.start([open] { return static_cast<int>(::write(open, "frame", 5)); });
    const fs::path fresh = drive.path() / "fresh.vit";
    creating.start([fresh] {
        const int handle = openForWriting(fresh);
        if (handle >= 0) ::close(handle);
        return handle;
    });
    ASSERT_TRUE(drive.waitForHeldCalls(2)) << "the write and the open never reached the file system";
    EXPECT_FALSE(writing.returned());
    EXPECT_FALSE(creating.returned());

    // Both go on at once, and both fail as calls made in error mode do.
    ASSERT_TRUE(drive.setMode(rkTestFaultMount::Mode::error));
    ASSERT_TRUE(writing.waitForReturn());
    ASSERT_TRUE(creating.waitForReturn());
    EXPECT_EQ(writing.result(), -1);
    EXPECT_EQ(writing.error(), EIO);
    EXPECT_EQ(creating.result(), -1);
    EXPECT_EQ(creating.error(), EIO);
    EXPECT_FALSE(fs::exists(drive.backing() / "fresh.vit"));
    EXPECT_EQ(fs::file_size(drive.backing() / "open.vit"), 0u);
    ::close(open);
}

TEST(FaultMount, AMountThatHangsWithAFileOpenIsGoneOnceItsObjectEnds)
{
    rkBlockingCall statting;
    std::string mountPoint;
    int open = -1;
    {
        rkTestFaultMount drive;
        if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
        mountPoint = fs::canonical(drive.path()).string();
        open = openForWriting(drive.path() / "open.vit");
        ASSERT_GE(open, 0) << std::generic_category().message(errno);
        ASSERT_TRUE(drive.setMode(rkTestFaultMount::Mode::hang));
        const fs::path file = drive.path() / "open.vit";
        statting.start([file] {
            struct stat status {};
            return ::stat(file.c_str(), &status);
        });
        ASSERT_TRUE(drive.waitForHeldCalls(1));
        EXPECT_EQ(mountedTypeAt(mountPoint), "fuse.korvel_fault_fs");
    }
    // The held call was let go, and the mount is gone although a file in it is still open.
    EXPECT_TRUE(statting.waitForReturn());
    EXPECT_EQ(mountedTypeAt(mountPoint), "");
    EXPECT_FALSE(fs::exists(mountPoint));
    ::close(open);
}

TEST(FrozenDrive, AWriteToAFrozenDriveWaitsUntilTheThaw)
{
    rkBlockingCall writing;
    rkTestFrozenDrive drive;
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    EXPECT_EQ(mountedTypeAt(fs::canonical(drive.path()).string()), "ext4");
    const fs::path file = drive.path() / "frozen.vit";
    const std::string content = "written while frozen";

    ASSERT_TRUE(drive.freeze());
    writing.start([file, content] {
        const int handle = openForWriting(file);
        if (handle < 0) return -1;
        const ssize_t written = ::write(handle, content.data(), content.size());
        ::close(handle);
        return static_cast<int>(written);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(writing.returned()) << "a write to a frozen drive came back by itself";

    ASSERT_TRUE(drive.thaw());
    ASSERT_TRUE(writing.waitForReturn()) << "the write was not released by the thaw";
    EXPECT_EQ(writing.result(), static_cast<int>(content.size())) << std::generic_category().message(writing.error());
    EXPECT_EQ(readWholeFile(file), std::vector<std::uint8_t>(content.begin(), content.end()));
}
