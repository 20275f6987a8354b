#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/rkCliInProcess.h"
#include "drives/rkDriveLocks.h"
#include "support/rkTestFolder.h"
#include "support/rkTestFrozenDrive.h"
#include "support/rkTestLink.h"
#include "support/rkTestMount.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTestData = "KorvelRecordingTest";

// A drive as a run leaves it: test data in folders of its own, and the drive's own files beside.
void leaveTestData(const fs::path& drive)
{
    fs::create_directories(drive / kTestData / "VideoStreams2Write/VC_Cam000_TestW/2026/12");
    writeWholeFile(drive / kTestData / "VideoStreams2Write/VC_Cam000_TestW/2026/12/a.vit", "frames");
    writeWholeFile(drive / kTestData / "Placeholders", "placeholder");
    writeWholeFile(drive / "recording.mkv", "the drive's own file");
    fs::create_directories(drive / "Recordings");
    writeWholeFile(drive / "Recordings/cam1.mkv", "the drive's own recording");
}

// The fields of /proc/PID[/task/TID]/stat after the command name: the state first, then the parent.
std::string statAfterName(const fs::path& stat)
{
    std::ifstream file(stat);
    std::string line;
    std::getline(file, line);
    const std::size_t name = line.rfind(')');
    return name == std::string::npos ? std::string() : line.substr(name + 2);
}

// Whether a thread of the process, or of a child of it (the program under its relay), sleeps in
// the kernel (state D), as one does on a frozen drive.
bool waitsInTheKernel(std::intptr_t process)
{
    std::error_code error;
    std::vector<std::string> processes{std::to_string(process)};
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string fields = statAfterName(entry.path() / "stat");
        if (fields.size() > 2 && fields.compare(2, processes[0].size() + 1, processes[0] + " ") == 0)
            processes.push_back(entry.path().filename().string());
    }
    for (const auto& id : processes)
        for (const auto& task : fs::directory_iterator("/proc/" + id + "/task", error))
            if (statAfterName(task.path() / "stat").rfind("D ", 0) == 0) return true;
    return false;
}

void expectOwnFilesKept(const fs::path& drive)
{
    EXPECT_EQ(filesBelow(drive), (std::vector<std::string>{"Recordings/cam1.mkv", "recording.mkv"})) << drive;
}

}  // namespace

// Each drive's test folder goes and everything beside it stays, a root with a comma included; a
// drive without test data says so and is no failure.
TEST(rkCliClean, RemovesEachDrivesTestFolderAndNothingElse)
{
    rkTestFolder first, second, empty;
    const fs::path withComma = second.path() / "cam,01";
    fs::create_directory(withComma);
    leaveTestData(first.path());
    leaveTestData(withComma);

    const rkCliResult result = runCli({"clean", "--drive", first.path().string(), "--drive",
                                       second.path().string() + "/cam,,01", "--drive", empty.path().string()});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
    expectOwnFilesKept(first.path());
    expectOwnFilesKept(withComma);
    EXPECT_TRUE(fs::is_empty(empty.path()));
    EXPECT_EQ(result.out, first.root() + ": removed KorvelRecordingTest\n" + (withComma / "").string() +
                              ": removed KorvelRecordingTest\n" + empty.root() +
                              ": nothing to remove (no KorvelRecordingTest)\n");
}

// A link in the test folder, or the test folder itself a link, goes as a link: what it points to
// outside the folder keeps every file.
TEST(rkCliClean, ALinkGoesAndWhatItPointsToStays)
{
    if (!linksCanBeMade()) GTEST_SKIP() << kNoLinks;
    struct Case {
        const char* name;
        fs::path link;  // relative to the drive
        bool toFolder;
    };
    const Case cases[] = {
        {"a link to a folder inside the test folder", fs::path(kTestData) / "VideoStreams2Write/outside", true},
        {"a link to a file inside the test folder", fs::path(kTestData) / "Placeholders2", false},
        {"the test folder a link to a folder", kTestData, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rkTestFolder drive, outside;
        if (c.link != kTestData) leaveTestData(drive.path());
        writeWholeFile(outside.path() / "keep.txt", "outside the drive's test folder");
        fs::create_directories(outside.path() / "inner");
        writeWholeFile(outside.path() / "inner/keep2.txt", "deeper outside");
        if (c.toFolder)
            fs::create_directory_symlink(outside.path(), drive.path() / c.link);
        else
            fs::create_symlink(outside.path() / "keep.txt", drive.path() / c.link);

        const rkCliResult result = runCli({"clean", "--drive", drive.path().string()});
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_EQ(result.out, drive.root() + ": removed KorvelRecordingTest\n");
        EXPECT_FALSE(fs::exists(fs::symlink_status(drive.path() / kTestData)));
        EXPECT_EQ(filesBelow(outside.path()), (std::vector<std::string>{"inner/keep2.txt", "keep.txt"}));
        EXPECT_EQ(readWholeFile(outside.path() / "keep.txt").size(), 31u);
    }
}

// A folder bind-mounted inside the test folder is another mount: it is not entered, what it shows
// stays, and the drive is reported as not cleaned whole with the exit code of a failed removal.
TEST(rkCliClean, ABindMountInsideIsLeftAndReported)
{
    rkTestFolder drive, outside;
    leaveTestData(drive.path());
    writeWholeFile(outside.path() / "keep.txt", "behind the bind mount");
    fs::create_directories(drive.path() / kTestData / "mounted");
    rkTestBindMount bind(outside.path().string(), (drive.path() / kTestData / "mounted").string());
    if (!bind.available()) GTEST_SKIP() << "needs root to bind-mount a folder";

    const rkCliResult result = runCli({"clean", "--drive", drive.path().string()});
    EXPECT_EQ(result.exitCode, 3) << result.out << result.err;
    EXPECT_EQ(result.out.rfind(drive.root() + ": KorvelRecordingTest not removed whole", 0), 0u) << result.out;
    EXPECT_EQ(filesBelow(outside.path()), std::vector<std::string>{"keep.txt"});
    // The rest of the test data went.
    EXPECT_FALSE(fs::exists(drive.path() / kTestData / "Placeholders"));
    EXPECT_FALSE(fs::exists(drive.path() / kTestData / "VideoStreams2Write"));
}

// A drive that a test holds (its lock, as a running test takes it) keeps its test data; the other
// drives of the command are still cleaned.
TEST(rkCliClean, ADriveUnderTestIsRefused)
{
    rkTestFolder busy, free;
    leaveTestData(busy.path());
    leaveTestData(free.path());
    rkDriveLocks test;
    ASSERT_TRUE(test.lock(busy.root()));

    const rkCliResult result = runCli({"clean", "--drive", busy.path().string(), "--drive", free.path().string()});
    EXPECT_EQ(result.exitCode, 3) << result.out << result.err;
    EXPECT_EQ(result.out, busy.root() + ": not removed: the drive is in use by another test\n" + free.root() +
                              ": removed KorvelRecordingTest\n");
    EXPECT_TRUE(fs::exists(busy.path() / kTestData / "VideoStreams2Write/VC_Cam000_TestW/2026/12/a.vit"));
    expectOwnFilesKept(free.path());

    test.releaseAll();
    const rkCliResult again = runCli({"clean", "--drive", busy.path().string()});
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
    expectOwnFilesKept(busy.path());
}

// A drive that stops taking changes in the middle of the removal does not hold the command: it says
// so within the stall time and goes on to the next drive.
TEST(rkCliClean, ADriveThatStopsAnsweringIsGivenUpAndTheNextIsCleaned)
{
    rkTestFolder next;
    rkTestFrozenDrive drive;
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    leaveTestData(drive.path());
    leaveTestData(next.path());
    ASSERT_TRUE(drive.freeze());
    rkTestProcess process(
        {KORVEL_STT_BINARY, "clean", "--drive", drive.path().string(), "--drive", next.path().string()});
    ASSERT_TRUE(process.waitForOutput(next.root() + ": removed KorvelRecordingTest\n"))
        << process.out() << process.err();
    // The removal's thread sleeps in the kernel until the thaw, and the process with it.
    drive.thaw();
    EXPECT_EQ(process.wait(), 3) << process.out() << process.err();
    EXPECT_EQ(process.out(), drive.root() +
                                 ": does not answer: KorvelRecordingTest not removed (no progress for 5 s)\n" +
                                 next.root() + ": removed KorvelRecordingTest\n");
    expectOwnFilesKept(next.path());
}

// Ctrl-C while the removal waits on a drive ends the command at once, touching no drive after it.
TEST(rkCliClean, CtrlCEndsACleanWaitingOnADrive)
{
    rkTestFolder next;
    rkTestFrozenDrive drive;
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    leaveTestData(drive.path());
    leaveTestData(next.path());
    ASSERT_TRUE(drive.freeze());
    rkTestProcess process(
        {KORVEL_STT_BINARY, "clean", "--drive", drive.path().string(), "--drive", next.path().string()});
    ASSERT_TRUE(waitUntil([&] { return waitsInTheKernel(process.id()); })) << "the removal never reached the drive";
    process.signal(SIGINT);
    ASSERT_TRUE(process.waitForOutput("Processing Aborted\n")) << process.out() << process.err();
    drive.thaw();
    EXPECT_EQ(process.wait(), 130) << process.out() << process.err();
    EXPECT_EQ(process.out(), "Processing Aborted\n");
    EXPECT_TRUE(fs::exists(next.path() / kTestData / "Placeholders")) << "no drive is cleaned after Ctrl-C";
}

// Arguments it cannot take touch no drive: exit code 2, one line naming the mistake.
TEST(rkCliClean, BadArgumentsTouchNoDrive)
{
    rkTestFolder drive;
    leaveTestData(drive.path());
    const std::string d = drive.path().string();
    const rkCliUsageCase cases[] = {
        {{"clean"}, "--drive is required"},
        {{"clean", "--drive", d, "--drive", d + "/missing"}, "/missing: no such folder"},
        {{"clean", "--drive", d + ",cameras=2"}, "clean takes a drive's ROOT only"},
        {{"clean", "--drive", d, "--drive", d + "/."}, "already exists"},
    };
    for (const auto& c : cases) {
        const rkCliResult result = runCliInProcess(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.mentions << "\n" << result.err;
        EXPECT_NE(result.err.find(c.mentions), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_TRUE(fs::exists(drive.path() / kTestData / "Placeholders")) << c.mentions;
    }
}
