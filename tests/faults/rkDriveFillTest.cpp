#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fiemap.h>
#include <malloc.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "drives/rkDriveFill.h"
#include "support/rkTestFrozenDrive.h"
#include "support/rkTestProcess.h"
#include "support/rkTestSlowTailDrive.h"

namespace fs = std::filesystem;

namespace {

// Large enough that 60 % of it still leaves the 2048 MB reserve and the test's data free.
constexpr std::uint32_t kDriveMB = 8192;

struct Placement {
    std::uint64_t below = 0;
    std::uint64_t beyond = 0;
    double beyondShare() const { return below + beyond ? double(beyond) / double(below + beyond) : 0.0; }
};

// Adds the file's physical extents (as filefrag -v lists them, synced first) to the bytes that lie
// below and beyond the boundary, an offset into the file system.
void addExtents(const fs::path& file, std::uint64_t boundary, Placement& placement)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << file;
    constexpr unsigned kExtents = 512;
    std::vector<char> buffer(sizeof(fiemap) + kExtents * sizeof(fiemap_extent));
    std::uint64_t start = 0;
    for (bool last = false; !last;) {
        auto* map = new (buffer.data()) fiemap;
        std::memset(map, 0, sizeof(fiemap));
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        map->fm_flags = FIEMAP_FLAG_SYNC;
        map->fm_extent_count = kExtents;
        ASSERT_EQ(::ioctl(fd, FS_IOC_FIEMAP, map), 0) << file;
        if (map->fm_mapped_extents == 0) break;
        for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
            const fiemap_extent& e = map->fm_extents[i];
            const std::uint64_t end = e.fe_physical + e.fe_length;
            if (end <= boundary)
                placement.below += e.fe_length;
            else if (e.fe_physical >= boundary)
                placement.beyond += e.fe_length;
            else {
                placement.below += boundary - e.fe_physical;
                placement.beyond += end - boundary;
            }
            start = e.fe_logical + e.fe_length;
            last = last || (e.fe_flags & FIEMAP_EXTENT_LAST);
        }
    }
    ::close(fd);
}

Placement placementOfTestData(const rkTestFrozenDrive& drive, double share)
{
    struct statvfs vfs {};
    ::statvfs(drive.path().c_str(), &vfs);
    const auto boundary = static_cast<std::uint64_t>(double(vfs.f_blocks) * double(vfs.f_frsize) * share);
    Placement placement;
    for (const auto& entry :
         fs::recursive_directory_iterator(drive.path() / "KorvelRecordingTest" / "VideoStreams2Write"))
        if (entry.is_regular_file()) addExtents(entry.path(), boundary, placement);
    return placement;
}

std::unique_ptr<rkTestFrozenDrive> makeDrive()
{
    auto drive = std::make_unique<rkTestFrozenDrive>(kDriveMB);
    return drive;
}

bool placeholdersLeft(const rkTestFrozenDrive& drive)
{
    return fs::exists(drive.path() / "KorvelRecordingTest" / "Placeholders");
}

const std::vector<std::string> kPlan = {"--fps", "25", "--seconds", "2"};

constexpr std::uint64_t kChunkBytes = 4ull << 20;

template <typename Condition>
bool waitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A fill run in a process that then ends while the fill waits on the frozen drive; what the fill
// does after the process's statics are gone is told to the test through the pipe.
struct FillAtExit {
    int toTest = -1;
    int fromTest = -1;
    std::atomic<std::uint64_t> progress{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    rkDriveFill::Result result;
};
FillAtExit* fillAtExit = nullptr;

bool tell(int fd, const std::string& text)
{
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

std::string readAll(int fd)
{
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

// Runs after exit() has destroyed the statics made since it was registered: the fill is told to
// stop, the test thaws the drive, and the fill's end is told.
void finishTheFillAfterTheStatics()
{
    FillAtExit& state = *fillAtExit;
    state.stop.store(true);
    tell(state.toTest, "x");
    const bool ended = waitFor([&] { return state.ended.load(); });
    tell(state.toTest,
         !ended ? "still filling" : std::to_string(static_cast<int>(state.result.status)) + state.result.error);
    ::_exit(0);
}

std::vector<std::string> recordArguments(const rkTestFrozenDrive& drive, std::vector<std::string> more)
{
    std::vector<std::string> arguments{"record", "--drive", drive.root() + ",cameras=8,bitrate=4096"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

}  // namespace

// Filled to 60 % by placeholders, the drive takes the test's data where a 60 %-full drive's
// recordings go: beyond the first 60 % of the file system. Empty, the data lies in front.
TEST(DriveFill, TheTestsDataLiesWhereAFullDrivesRecordingsLie)
{
    struct Case {
        std::vector<std::string> fill;
        bool beyond;
    };
    const Case cases[] = {{{}, false}, {{"--fill", "60"}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.beyond ? "--fill 60" : "no fill");
        auto drive = makeDrive();
        if (!drive->available()) GTEST_SKIP() << drive->unavailableReason();
        std::vector<std::string> more = kPlan;
        more.insert(more.end(), c.fill.begin(), c.fill.end());
        more.insert(more.end(), {"--json", "-"});
        const rkCliResult result = runCli(recordArguments(*drive, more));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const nlohmann::json report = nlohmann::json::parse(result.out);
        const Placement placement = placementOfTestData(*drive, 0.6);
        ASSERT_GT(placement.below + placement.beyond, 0u);
        std::cout << (c.beyond ? "--fill 60: " : "no fill: ") << placement.beyond << " of "
                  << placement.below + placement.beyond << " bytes beyond 60 % of the file system\n";
        if (c.beyond) {
            EXPECT_GE(placement.beyondShare(), 0.9);
            EXPECT_EQ(report["fillPercent"], 60);
            ASSERT_EQ(report["fill"].size(), 1u);
            EXPECT_NEAR(report["fill"][0]["percentFull"].get<double>(), 60.0, 1.0);
            EXPECT_NE(result.err.find("Tested with the drive 60 % full: " + drive->root()), std::string::npos)
                << result.err;
        } else {
            EXPECT_LE(placement.beyondShare(), 0.1);
            EXPECT_FALSE(report.contains("fill"));
        }
        EXPECT_FALSE(placeholdersLeft(*drive)) << "the placeholders go at the end of the run";
    }
}

// A drive whose part beyond 60 % is slow (3 MB/s), as a hard disk's inner tracks are: empty, the
// test's data lands in front and the drive carries a plan that needs 4.4 MB/s; filled to 60 %, the
// same plan lands in the slow part and the test reports that part's rate. The fill is what finds
// it.
TEST(DriveFill, ADriveWhoseUpperPartIsSlowPassesEmptyAndShowsItsSlowRateWhenFull)
{
    constexpr double kSlowShare = 0.6;
    constexpr double kSlowMBps = 3.0;
    struct Case {
        std::vector<std::string> fill;
        int exitCode;
        const char* verdict;
    };
    const Case cases[] = {{{}, 0, "OK"}, {{"--fill", "60"}, 1, "Problem"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fill.empty() ? "no fill" : "--fill 60");
        rkTestSlowTailDrive drive(kDriveMB, kSlowShare, static_cast<std::uint64_t>(kSlowMBps * 1024 * 1024));
        if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
        std::vector<std::string> arguments{
            "throughput", "--drive", drive.root() + ",cameras=8,bitrate=4096", "--seconds", "8", "--json", "-"};
        arguments.insert(arguments.end(), c.fill.begin(), c.fill.end());
        const rkCliResult result = runCli(arguments);
        ASSERT_EQ(result.exitCode, c.exitCode) << result.err;
        const nlohmann::json report = nlohmann::json::parse(result.out);
        const nlohmann::json& drive0 = report["drives"][0];
        const double expected = drive0["expectedMBps"].get<double>();
        const double average = drive0["write"]["averageMBps"].get<double>();
        std::cout << (c.fill.empty() ? "no fill" : "--fill 60") << ": average " << average << " MB/s, need " << expected
                  << " MB/s, slow part " << kSlowMBps * 1.048576 << " MB/s\n";
        EXPECT_EQ(drive0["write"]["verdict"], c.verdict) << drive0.dump(2);
        if (c.fill.empty()) {
            EXPECT_GT(average, expected);
        } else {
            EXPECT_LT(average, expected);
            // What the slow part lets through, not what the page cache took.
            EXPECT_LT(average, kSlowMBps * 1.048576 * 1.25);
            EXPECT_NE(drive0["write"]["reason"].get<std::string>().find("below the"), std::string::npos)
                << drive0.dump(2);
        }
    }
}

// A run killed while it holds its placeholders leaves them; the next run's validation removes them
// with the rest of the old test data.
TEST(DriveFill, PlaceholdersOfAKilledRunGoWithTheNextValidation)
{
    auto drive = makeDrive();
    if (!drive->available()) GTEST_SKIP() << drive->unavailableReason();
    {
        std::vector<std::string> arguments = recordArguments(*drive, {"--seconds", "600", "--fill", "50"});
        arguments.insert(arguments.begin(), KORVEL_STT_BINARY);
        rkTestProcess run(arguments);
        ASSERT_TRUE(run.waitForOutput("% full (")) << run.out() << run.err();
        // The program proper runs as the only child of the relay that was started.
        const std::string relay = std::to_string(run.id());
        std::ifstream children("/proc/" + relay + "/task/" + relay + "/children");
        pid_t program = 0;
        ASSERT_TRUE(children >> program) << "the relay's child";
        ASSERT_EQ(::kill(program, SIGKILL), 0);
        run.wait();
    }
    ASSERT_TRUE(placeholdersLeft(*drive));
    const rkCliResult result = runCli(recordArguments(*drive, {"--seconds", "1"}));
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_FALSE(placeholdersLeft(*drive));
}

// A file system that cannot reserve space without writing it (ext4 without extents, like ext3 or
// FAT) fails validation with exit 3 and a clear line, leaving nothing of the fill; asked to write
// the placeholders, the run takes the drive to its percentage.
TEST(DriveFill, AFileSystemThatCannotReserveSpaceIsRefusedUnlessTheFillIsWritten)
{
    auto drive = std::make_unique<rkTestFrozenDrive>(kDriveMB, "^extent,^flex_bg,^64bit");
    if (!drive->available()) GTEST_SKIP() << drive->unavailableReason();
    const rkCliResult refused = runCli(recordArguments(*drive, {"--seconds", "1", "--fill", "40"}));
    EXPECT_EQ(refused.exitCode, 3) << refused.out << refused.err;
    EXPECT_NE(refused.out.find("Error. Unable to complete the validation: " + drive->root() +
                               ": filling the drive to 40 %: the file system cannot reserve space without writing it "
                               "(--fill-write fills it by writing)"),
              std::string::npos)
        << refused.out;
    EXPECT_FALSE(placeholdersLeft(*drive));

    const rkCliResult result =
        runCli(recordArguments(*drive, {"--seconds", "1", "--fill", "20", "--fill-write", "--json", "-"}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_NEAR(report["fill"][0]["percentFull"].get<double>(), 20.0, 1.0);
    EXPECT_FALSE(placeholdersLeft(*drive));
}

// A fill given up on (its drive stopped answering) and told to stop writes nothing more once the
// drive answers: at most the chunks that were on their way, and its placeholders go.
TEST(DriveFill, AFillToldToStopWhileItsDriveHangsWritesNothingMoreOnceTheDriveAnswers)
{
    std::atomic<std::uint64_t> progress{0};
    std::atomic<bool> stop{false};
    rkDriveFill::Result result;
    std::jthread filling;  // joined once the drive is thawed
    auto drive = makeDrive();
    if (!drive->available()) GTEST_SKIP() << drive->unavailableReason();
    filling = std::jthread([&, root = drive->root()] {
        result = rkDriveFill::fill(root, rkDriveFill::kMaxPercent, 0.0, true, &progress, &stop);
    });
    ASSERT_TRUE(waitFor([&] { return progress.load() > 0; })) << "the fill is under way";
    ASSERT_TRUE(drive->freeze());
    const std::uint64_t atStop = progress.load();
    stop.store(true);
    ASSERT_TRUE(drive->thaw());
    filling.join();
    EXPECT_EQ(result.status, rkDriveFill::Status::stopped) << result.error;
    // The chunk held by the freeze, and the one written before it that was not yet counted.
    EXPECT_LE(progress.load(), atStop + 3 * kChunkBytes) << "bytes of placeholders written after the stop";
    EXPECT_FALSE(placeholdersLeft(*drive));
}

// The program can end while a fill it gave up on waits on the drive; when the drive answers, that
// fill writes from a buffer that must have outlived the program's statics.
TEST(DriveFill, AFillThatOutlivesTheProgramsStaticsStillHasItsBuffer)
{
    auto drive = makeDrive();
    if (!drive->available()) GTEST_SKIP() << drive->unavailableReason();
    int toTest[2], fromTest[2];
    ASSERT_EQ(::pipe(toTest), 0);
    ASSERT_EQ(::pipe(fromTest), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        ::close(toTest[0]);
        ::close(fromTest[1]);
        // As in a fresh process: a large buffer comes from the system and goes back to it when freed.
        // NOLINTNEXTLINE(concurrency-mt-unsafe): the child has no other thread yet
        ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        fillAtExit = new FillAtExit;
        fillAtExit->toTest = toTest[1];
        fillAtExit->fromTest = fromTest[0];
        // Registered before the fill makes anything, so it runs after all of that is destroyed.
        std::atexit(finishTheFillAfterTheStatics);
        std::thread([state = fillAtExit, root = drive->root()] {
            state->result =
                rkDriveFill::fill(root, rkDriveFill::kMaxPercent, 0.0, true, &state->progress, &state->stop);
            state->ended.store(true);
        }).detach();
        waitFor([] { return fillAtExit->progress.load() > 0; });
        tell(toTest[1], fillAtExit->ended.load() ? "e" : fillAtExit->progress.load() > 0 ? "p" : "0");
        char frozen = 0;
        if (::read(fromTest[0], &frozen, 1) != 1) ::_exit(1);
        // NOLINTNEXTLINE(concurrency-mt-unsafe): ending with the fill running is the case
        std::exit(0);
    }
    ::close(toTest[1]);
    ::close(fromTest[0]);
    char step = 0;
    ASSERT_EQ(::read(toTest[0], &step, 1), 1);
    ASSERT_EQ(step, 'p') << "the fill is under way";
    ASSERT_TRUE(drive->freeze());
    ASSERT_TRUE(tell(fromTest[1], "f"));
    // The program is past its statics, its fill held by the freeze.
    ASSERT_EQ(::read(toTest[0], &step, 1), 1);
    ASSERT_EQ(step, 'x');
    ASSERT_TRUE(drive->thaw());
    const std::string ended = readAll(toTest[0]);
    ::close(toTest[0]);
    ::close(fromTest[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(ended, std::to_string(static_cast<int>(rkDriveFill::Status::stopped)))
        << "the fill's status and error, stopped being " << static_cast<int>(rkDriveFill::Status::stopped);
    EXPECT_FALSE(placeholdersLeft(*drive));
}
