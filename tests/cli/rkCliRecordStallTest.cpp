#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/rkTestFolder.h"
#include "support/rkTestFrozenDrive.h"
#include "support/rkTestProcess.h"

// A real drive that stops taking writes for 3 s in the middle of a run: a loop-mounted ext4
// frozen with fsfreeze. The average of such a minute passes any need; the frames of those 3 s,
// less what the cameras' buffers hold, are lost, and the recording check says so.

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
    EXPECT_EQ(calm["frames"]["written"], kCameras * kFps * 12);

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
