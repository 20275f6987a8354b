#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "support/rkTestFolder.h"
#include "support/rkTestFrozenDrive.h"
#include "support/rkTestProcess.h"

// A real drive that stops taking writes for 3 s in the middle of a run: a loop-mounted ext4
// frozen with fsfreeze. The average of such a minute passes any need; the frames of those 3 s,
// less what the cameras' buffers hold, are lost, and the recording check says so.

namespace fs = std::filesystem;

namespace {

constexpr int kCameras = 4;
constexpr int kFps = 25;
constexpr double kBufferSeconds = 2.0;
// The space check wants a minute of the plan above the 2048-MB reserve.
constexpr std::uint32_t kDriveMB = 2600;

struct Finished {
    int exitCode = -1;
    std::string out, err;
    nlohmann::json report;
};

// Runs the command on the drive with its JSON report in a file and its text on stdout; with a
// stall, freezes the drive for 3 s once `freezeAfter` appears in that text.
Finished runWithStall(rkTestFrozenDrive& drive, std::vector<std::string> arguments, const std::string& freezeAfter)
{
    rkTestFolder reports;
    const std::string json = (reports.path() / "report.json").string();
    arguments.insert(arguments.end(), {"--json", json});
    Finished finished;
    {
        rkTestProcess process(arguments);
        if (!freezeAfter.empty()) {
            if (!process.waitForOutput(freezeAfter)) return {-1, process.out(), process.err(), {}};
            drive.freeze();
            std::this_thread::sleep_for(std::chrono::seconds(3));
            drive.thaw();
        }
        finished.exitCode = process.wait();
        finished.out = process.out();
        finished.err = process.err();
    }
    const std::vector<std::uint8_t> bytes = readWholeFile(json);
    if (!bytes.empty()) finished.report = nlohmann::json::parse(std::string(bytes.begin(), bytes.end()));
    return finished;
}

std::vector<std::string> recordArguments(const rkTestFrozenDrive& drive)
{
    return {KORVEL_STT_BINARY, "record", "--drive", drive.root() + ",cameras=4,bitrate=4096", "--seconds", "12"};
}

}  // namespace

TEST(rkCliRecordStall, AThreeSecondStallDropsWhatTheBufferCannotHoldWhileAHealthyRunDropsNothing)
{
    rkTestFrozenDrive drive(kDriveMB);
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();

    const Finished healthy = runWithStall(drive, recordArguments(drive), "");
    ASSERT_EQ(healthy.exitCode, 0) << healthy.err;
    const nlohmann::json calm = healthy.report["drives"][0]["record"];
    EXPECT_EQ(calm["verdict"], "OK");
    EXPECT_EQ(calm["frames"]["dropped"], 0);
    // Written, or still in a buffer when the run ended (a frame due in its last moment).
    EXPECT_EQ(calm["frames"]["written"].get<int>() + calm["frames"]["waiting"].get<int>(), kCameras * kFps * 12);

    // Three seconds into the run: the third progress line.
    const Finished stalled = runWithStall(drive, recordArguments(drive), "(009 seconds remaining)");
    ASSERT_FALSE(drive.frozen());
    ASSERT_EQ(stalled.exitCode, 1) << stalled.err << stalled.out;
    const nlohmann::json& report = stalled.report;
    EXPECT_EQ(report["result"], "Recording problem detected for one or more drives");
    const nlohmann::json& record = report["drives"][0]["record"];
    EXPECT_EQ(record["verdict"], "Problem");
    const double stallSeconds = record["longestStallMs"].get<double>() / 1000.0;
    EXPECT_GE(stallSeconds, 2.9);
    EXPECT_LT(stallSeconds, 4.5);
    const auto dropped = record["frames"]["dropped"].get<std::uint64_t>();
    // Each camera loses the frames of the stall beyond its buffer, within one second of frames.
    const double perCamera = static_cast<double>(dropped) / kCameras;
    EXPECT_NEAR(perCamera, kFps * (stallSeconds - kBufferSeconds), kFps)
        << dropped << " dropped, stall " << stallSeconds << " s";
    EXPECT_GT(dropped, 0u);
    const std::string reason = record["reason"];
    EXPECT_EQ(reason.rfind(std::to_string(dropped) + " frames dropped; longest stall ", 0), 0u) << reason;
    EXPECT_NE(reason.find(" at 00:0"), std::string::npos) << reason;
    // The drops fall in the seconds of the stall, none before it.
    const nlohmann::json& samples = record["samples"];
    ASSERT_EQ(samples.size(), 12u);
    EXPECT_EQ(samples[0]["droppedFrames"], 0);
    EXPECT_EQ(samples[1]["droppedFrames"], 0);
    std::uint64_t inSeries = 0;
    double worst = 0.0;
    for (const auto& second : samples) {
        inSeries += second["droppedFrames"].get<std::uint64_t>();
        worst = std::max(worst, second["worstLatenessMs"].get<double>());
    }
    EXPECT_EQ(inSeries, dropped);
    EXPECT_GE(worst, kBufferSeconds * 1000.0);
    EXPECT_EQ(
        record["frames"]["written"].get<std::uint64_t>() + dropped + record["frames"]["waiting"].get<std::uint64_t>(),
        record["frames"]["due"].get<std::uint64_t>());
}

// The same stall leaves the throughput test's average far above the need: judged on averages the
// drive passes, which is why the recording check judges frames.
TEST(rkCliRecordStall, TheThroughputTestPassesADriveWithTheSameStall)
{
    rkTestFrozenDrive drive(kDriveMB);
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    const Finished throughput = runWithStall(
        drive,
        {KORVEL_STT_BINARY, "throughput", "--drive", drive.root() + ",cameras=4,bitrate=4096", "--seconds", "10"},
        "(007 seconds remaining)");
    ASSERT_EQ(throughput.exitCode, 0) << throughput.err;
    const nlohmann::json& report = throughput.report;
    EXPECT_EQ(report["result"], "Throughput OK");
    const nlohmann::json& drive0 = report["drives"][0];
    EXPECT_GT(drive0["write"]["averageMBps"].get<double>(), 5.0 * drive0["expectedMBps"].get<double>());
}

// Ctrl-C while the drive holds every write (and the placeholders of --fill wait to be removed)
// ends the check at once: its lines and report come while the drive is still frozen, long before
// the planned end, with the seconds that ran judged.
TEST(rkCliRecordStall, CtrlCOnAFrozenDriveEndsTheCheckWithItsVerdictWhileTheDriveStaysFrozen)
{
    // The child process stays blocked in the frozen drive until it thaws: it is declared first so
    // that the drive thaws (its destructor) before the process is waited for, whatever fails.
    std::optional<rkTestProcess> process;
    rkTestFrozenDrive drive(2 * kDriveMB);
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    rkTestFolder reports;
    const fs::path json = reports.path() / "report.json";
    process.emplace(std::vector<std::string>{KORVEL_STT_BINARY, "record", "--drive",
                                             drive.root() + ",cameras=2,bitrate=1024", "--seconds", "600", "--fill",
                                             "50", "--json", json.string()});
    ASSERT_TRUE(process->waitForOutput("(598 seconds remaining)")) << process->out() << process->err();
    ASSERT_TRUE(drive.freeze());
    // Both cameras reach a write that waits on the drive.
    ASSERT_TRUE(process->waitForOutput("(596 seconds remaining)")) << process->out();
    process->signal(SIGINT);

    ASSERT_TRUE(waitUntil([&] { return fs::exists(json); }, std::chrono::seconds(120))) << process->out();
    EXPECT_TRUE(drive.frozen());
    ASSERT_TRUE(drive.thaw());
    // Stopped part-way, the check proves nothing, whatever its drive's verdict so far.
    EXPECT_EQ(process->wait(), 5) << process->out() << process->err();
    const std::string& out = process->out();
    EXPECT_NE(out.find("Processing Aborted"), std::string::npos) << out;
    EXPECT_EQ(out.find("Test Complete"), std::string::npos) << out;
    EXPECT_NE(out.find("Recording on " + drive.root() + ": Problem ("), std::string::npos) << out;
    EXPECT_NE(out.find("Tested with the drive 50 % full"), std::string::npos) << out;
    const auto report = nlohmann::json::parse(std::ifstream(json));
    EXPECT_EQ(report["status"], "Processing Aborted");
    EXPECT_EQ(report["drives"][0]["record"]["verdict"], "Problem");
    EXPECT_LT(report["drives"][0]["record"]["frames"]["due"].get<std::uint64_t>(), 2u * 25u * 600u);
}
