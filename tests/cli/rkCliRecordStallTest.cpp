#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "support/rkTestFaultMount.h"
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

namespace {

std::string textOf(const fs::path& file)
{
    const std::vector<std::uint8_t> bytes = readWholeFile(file);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Ctrl-C that comes while the end of the check waits on a stream the drive holds cuts that wait
// to the half second: the report comes at once, and the reason says the half second.
TEST(rkCliRecordStall, CtrlCDuringTheWaitForAFrozenDrivesStreamCutsTheWaitToTheHalfSecond)
{
    std::optional<rkTestProcess> process;
    rkTestFrozenDrive drive(kDriveMB);
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    rkTestFolder reports;
    const fs::path json = reports.path() / "report.json";
    process.emplace(std::vector<std::string>{KORVEL_STT_BINARY, "record", "--drive",
                                             drive.root() + ",cameras=2,bitrate=1024", "--seconds", "4", "--json",
                                             json.string()});
    ASSERT_TRUE(process->waitForOutput("(002 seconds remaining)")) << process->out() << process->err();
    ASSERT_TRUE(drive.freeze());
    ASSERT_TRUE(process->waitForOutput("(001 seconds remaining)")) << process->out();
    // A second into the five the stop gives the streams.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_FALSE(fs::exists(json)) << "still waiting on the streams";
    process->signal(SIGINT);

    ASSERT_TRUE(waitUntil([&] { return fs::exists(json); }, std::chrono::seconds(60))) << process->out();
    EXPECT_TRUE(drive.frozen());
    ASSERT_TRUE(drive.thaw());
    EXPECT_EQ(process->wait(), 1) << process->out() << process->err();
    const auto report = nlohmann::json::parse(std::ifstream(json));
    const nlohmann::json& record = report["drives"][0]["record"];
    EXPECT_EQ(record["verdict"], "Problem");
    EXPECT_EQ(record["reason"].get<std::string>().rfind("The drive did not respond within 0.5 seconds of the stop", 0),
              0u)
        << record["reason"];
}

// With --fill, a drive frozen at the end of the check is waited on once: the stop gives its
// streams the five seconds, and its placeholders are not asked for again (they go with the next
// validation). Two waits would hold the report for ten seconds past the end.
TEST(rkCliRecordStall, ADriveFrozenAtTheEndOfAFilledCheckIsWaitedOnOnce)
{
    std::optional<rkTestProcess> process;
    rkTestFrozenDrive drive(2 * kDriveMB);
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    rkTestFolder reports;
    const fs::path json = reports.path() / "report.json";
    process.emplace(std::vector<std::string>{KORVEL_STT_BINARY, "record", "--drive",
                                             drive.root() + ",cameras=2,bitrate=1024", "--seconds", "3", "--fill", "50",
                                             "--json", json.string()});
    ASSERT_TRUE(process->waitForOutput("(001 seconds remaining)")) << process->out() << process->err();
    const auto endAt = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    ASSERT_TRUE(drive.freeze());
    ASSERT_TRUE(waitUntil([&] { return fs::exists(json); }, std::chrono::seconds(60))) << process->out();
    const auto afterEnd = std::chrono::steady_clock::now() - endAt;
    EXPECT_TRUE(drive.frozen());
    // One stall time past the end, with room for a slow machine; a second wait would take five more.
    EXPECT_LT(afterEnd, std::chrono::milliseconds(8500))
        << std::chrono::duration_cast<std::chrono::milliseconds>(afterEnd).count() << " ms";
    ASSERT_TRUE(drive.thaw());
    EXPECT_EQ(process->wait(), 1) << process->out() << process->err();
    const auto report = nlohmann::json::parse(std::ifstream(json));
    EXPECT_EQ(report["drives"][0]["record"]["reason"].get<std::string>().rfind(
                  "The drive did not respond within 5 seconds of the stop", 0),
              0u)
        << report["drives"][0]["record"]["reason"];
    EXPECT_TRUE(fs::exists(drive.path() / "KorvelRecordingTest" / "Placeholders")) << "left for the next validation";
}

// A drive that stops answering while a step of the headroom search records ends the search with
// that reason, in the text, the JSON and the page, while it is still frozen: the step is not run
// to its end and waited on again.
TEST(rkCliRecordStall, AHeadroomSearchOnADriveThatStopsAnsweringInAStepEnds)
{
    std::optional<rkTestProcess> process;
    rkTestFrozenDrive drive(kDriveMB);
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    rkTestFolder reports;
    const fs::path json = reports.path() / "report.json";
    const fs::path page = reports.path() / "report.html";
    process.emplace(std::vector<std::string>{
        KORVEL_STT_BINARY, "record", "--drive", drive.root() + ",cameras=2,bitrate=32", "--seconds", "2", "--fps", "1",
        "--headroom", "--headroom-seconds", "30", "--json", json.string(), "--report", page.string()});
    // The check's verdict comes right before the search; two seconds later its first step records.
    ASSERT_TRUE(process->waitForOutput("Recording on " + drive.root() + ": OK")) << process->out() << process->err();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(drive.freeze());
    // Long before the step's 30 s.
    ASSERT_TRUE(waitUntil([&] { return fs::exists(json); }, std::chrono::seconds(20))) << process->out();
    EXPECT_TRUE(drive.frozen());
    ASSERT_TRUE(drive.thaw());
    EXPECT_EQ(process->wait(), 0) << process->out() << process->err();
    const auto report = nlohmann::json::parse(std::ifstream(json));
    const nlohmann::json& headroom = report["drives"][0]["headroom"];
    const std::string reason = "the drive does not answer (recording a step of 2 cameras; no progress for 5 s)";
    EXPECT_EQ(headroom["reason"], reason) << headroom.dump(2);
    EXPECT_EQ(headroom["stopped"], false);
    EXPECT_TRUE(headroom["steps"].empty()) << headroom.dump(2);
    EXPECT_EQ(headroom["text"], "not found: " + reason);
    EXPECT_NE(process->out().find("Headroom on " + drive.root() + ": not found: " + reason + "\n"), std::string::npos)
        << process->out();
    EXPECT_NE(textOf(page).find("<p class=\"headroom\">Headroom: not found: " + reason), std::string::npos);
}

// The search's removal of the step before on a drive that stops answering ends the search with
// that reason, or at once on Ctrl-C. The second drive is searched after the first, so it is idle
// when it stops answering: the first thing the search asks of it is that removal.
TEST(rkCliRecordStall, AHeadroomSearchHeldInARemovalEndsByItselfOrOnCtrlC)
{
    for (const bool interrupt : {false, true}) {
        SCOPED_TRACE(interrupt ? "Ctrl-C" : "stall");
        std::optional<rkTestProcess> process;
        rkTestFaultMount held;
        if (!held.available()) GTEST_SKIP() << held.unavailableReason();
        rkTestFolder healthy, reports;
        const fs::path json = reports.path() / "report.json";
        const fs::path page = reports.path() / "report.html";
        process.emplace(std::vector<std::string>{
            KORVEL_STT_BINARY, "record", "--drive", healthy.root() + ",cameras=1,bitrate=32", "--drive",
            held.root() + ",cameras=1,bitrate=32", "--seconds", "2", "--fps", "1", "--headroom", "--headroom-seconds",
            "1", "--json", json.string(), "--report", page.string()});
        ASSERT_TRUE(process->waitForOutput("Headroom on " + healthy.root() + ": 1 cameras at 32 kbps for 1 s: "))
            << process->out() << process->err();
        ASSERT_TRUE(held.setMode(rkTestFaultMount::Mode::hang));
        ASSERT_TRUE(held.waitForHeldCalls(1, std::chrono::seconds(60))) << process->out();
        for (const std::string& operation : held.heldOperations())
            EXPECT_TRUE(operation != "write" && operation != "create" && operation != "mkdir") << operation;
        if (interrupt) process->signal(SIGINT);
        ASSERT_TRUE(waitUntil([&] { return fs::exists(json); }, std::chrono::seconds(interrupt ? 5 : 20)))
            << process->out();
        EXPECT_EQ(process->wait(), 0) << process->out() << process->err();
        const auto report = nlohmann::json::parse(std::ifstream(json));
        EXPECT_FALSE(report["drives"][0]["headroom"]["steps"].empty()) << "the first drive was searched";
        const nlohmann::json& headroom = report["drives"][1]["headroom"];
        EXPECT_TRUE(headroom["steps"].empty()) << headroom.dump(2);
        EXPECT_EQ(headroom["stopped"], interrupt);
        const std::string reason =
            "the drive does not answer (emptying the test folder for a step of 1 camera; no progress for 5 s)";
        const std::string text = interrupt ? "not found (the search was stopped)" : "not found: " + reason;
        EXPECT_EQ(headroom.value("reason", ""), interrupt ? "" : reason) << headroom.dump(2);
        EXPECT_EQ(headroom["text"], text);
        EXPECT_NE(process->out().find("Headroom on " + held.root() + ": " + text + "\n"), std::string::npos)
            << process->out();
        EXPECT_NE(textOf(page).find("<p class=\"headroom\">Headroom: " + text), std::string::npos);
    }
}
