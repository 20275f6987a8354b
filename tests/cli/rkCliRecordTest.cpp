#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "rkCliInProcess.h"
#include "support/rkTestFolder.h"
#include "support/rkTestMount.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;

namespace {

// Bytes below each camera's stream folder, by folder name.
std::map<std::string, std::uintmax_t> bytesByCamera(const fs::path& drive)
{
    std::map<std::string, std::uintmax_t> bytes;
    const fs::path streams = drive / "KorvelRecordingTest" / "VideoStreams2Write";
    for (const auto& camera : fs::directory_iterator(streams))
        for (const auto& entry : fs::recursive_directory_iterator(camera.path()))
            if (entry.is_regular_file()) bytes[camera.path().filename().string()] += entry.file_size();
    return bytes;
}

}  // namespace

// Every mistake gives one line naming what is wrong, exit code 2, and touches no drive.
TEST(rkCliRecord, BadArgumentsAreOneLineAndExitTwo)
{
    rkTestFolder drive, reports;
    const std::string d = drive.path().string();
    const std::string r = reports.path().string();
    const std::vector<rkCliUsageCase> cases = {
        {{"record"}, "--drive"},
        {{"record", "--drive", d, "--fps", "0"}, "--fps: Enter an integer between 1 and 60."},
        {{"record", "--drive", d, "--fps", "61"}, "--fps: Enter an integer between 1 and 60."},
        {{"record", "--drive", d, "--fps", "25.5"}, "--fps: Enter a positive integer."},
        {{"record", "--drive", d, "--fps", "+25"}, "--fps: Enter a positive integer."},
        {{"record", "--drive", d, "--fps", ""}, "--fps: Enter a positive integer."},
        {{"record", "--drive", d, "--buffer-ms", "99"}, "--buffer-ms: Enter an integer between 100 and 60000."},
        {{"record", "--drive", d, "--buffer-ms", "60001"}, "--buffer-ms: Enter an integer between 100 and 60000."},
        {{"record", "--drive", d, "--buffer-ms", "2s"}, "--buffer-ms: Enter a positive integer."},
        {{"record", "--drive", d, "--playback", "17"}, "--playback: Enter an integer between 0 and 16."},
        {{"record", "--drive", d, "--playback", "-1"}, "--playback: Enter a positive integer."},
        {{"record", "--drive", d, "--playback", "two"}, "--playback: Enter a positive integer."},
        {{"record", "--drive", d, "--playback", ""}, "--playback: Enter a positive integer."},
        {{"record", "--drive", d, "--headroom-seconds", "0"}, "--headroom-seconds: Enter an integer between 1 and 60."},
        {{"record", "--drive", d, "--headroom-seconds", "61"},
         "--headroom-seconds: Enter an integer between 1 and 60."},
        {{"record", "--drive", d, "--headroom-seconds", "1.5"}, "--headroom-seconds: Enter a positive integer."},
        // A flag takes no value of its own.
        {{"record", "--drive", d, "--headroom", "64"}, "64"},
        {{"record", "--drive", d, "--minutes", "3"}, "--minutes"},
        {{"record", "--drive", d, "--seconds", "0"}, "--seconds"},
        {{"record", "--drive", d, "--seconds", "3601"}, "--seconds"},
        // The throughput test's mode has no meaning here.
        {{"record", "--drive", d, "--mode", "write"}, "--mode"},
        {{"record", "--drive", d + ",cameras=10000"}, "Enter an integer between 1 and 9999."},
        {{"record", "--drive", d + ",bitrate=31"}, "Enter an integer between 32 and 102400."},
        {{"record", "--drive", d + ",days=3651"}, "(days): Enter an integer between 1 and 3650."},
        {{"record", "--drive", d + "/missing"}, "no such folder"},
        {{"record", "--drive", d, "--drive", d + "/./"},
         "The drive configuration already exists. Please select another drive"},
        {{"record", "--drive", d, "--json", d}, "is a folder"},
        {{"record", "--drive", d, "--json", "-", "--report", "-"}, "stdout already takes the JSON report"},
        {{"record", "--drive", d, "--json", r + "/run.json", "--report", r + "/./run.json"},
         "names the same file as --json"},
        {{"record", "--drive", d, "--fps", "\x1b[2J"}, "--fps: Enter a positive integer."},
    };
    expectUsageErrors(cases, {drive.path(), reports.path()});
}

// A drive that keeps up records every frame at camera pace: OK, nothing dropped, and each camera's
// files hold its bitrate over the run, not what the drive could take flat out.
TEST(rkCliRecord, AHealthyDriveRecordsEveryFrameAtCameraPace)
{
    // A RAM drive where one can be mounted, so that nothing but this process decides the pace.
    std::unique_ptr<rkTestMount> ram = std::make_unique<rkTestMount>("size=2300m");
    rkTestFolder folder;
    const std::string root = ram->available() ? ram->root() : folder.root();
    rkTestFolder reports;
    const std::string page = (reports.path() / "record.html").string();
    const rkCliResult result = runCli(
        {"record", "--drive", root + ",cameras=6,bitrate=4096", "--seconds", "10", "--json", "-", "--report", page});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("Recording OK"), std::string::npos) << result.err;
    // A frame due in the last moment may still be on its way when the run ends (on a busy
    // machine, a few): every frame is written or waits in its camera's buffer, none is dropped.
    EXPECT_NE(result.err.find("Recording on " + root + ": OK ("), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(" of 1500 frames written, 0 dropped"), std::string::npos) << result.err;
    const nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report["mode"], "record");
    EXPECT_EQ(report["fps"], 25);
    EXPECT_EQ(report["bufferMs"], 2000);
    EXPECT_EQ(report["result"], "Recording OK");
    ASSERT_EQ(report["drives"].size(), 1u);
    const nlohmann::json& record = report["drives"][0]["record"];
    EXPECT_EQ(record["verdict"], "OK");
    EXPECT_FALSE(record.contains("reason"));
    EXPECT_EQ(record["frames"]["due"], 1500);
    EXPECT_EQ(record["frames"]["written"].get<int>() + record["frames"]["waiting"].get<int>(), 1500);
    EXPECT_LE(record["frames"]["waiting"].get<int>(), 6 * 2 * 25) << "no more than the buffers hold";
    EXPECT_EQ(record["frames"]["dropped"], 0);
    EXPECT_EQ(record["samples"].size(), 10u);
    for (const auto& second : record["samples"]) EXPECT_EQ(second["droppedFrames"], 0);
    EXPECT_LE(record["latenessMs"]["p50"].get<double>(), record["latenessMs"]["p99"].get<double>());
    EXPECT_LE(record["latenessMs"]["p99"].get<double>(), record["latenessMs"]["max"].get<double>());
    // 4096 kbps is 524288 bytes a second of payload; a record is 20972 payload bytes and a 9-byte
    // header. The files hold exactly the frames written: those still waiting in a buffer at the
    // end are in none.
    const double expected = 4096.0 * 128.0 * 10.0;
    EXPECT_NEAR(record["bytesPerCamera"]["expected"].get<double>(), expected, expected * 0.01);
    constexpr std::uintmax_t kRecordBytes = 20981;
    const auto bytes = bytesByCamera(root);
    ASSERT_EQ(bytes.size(), 6u);
    EXPECT_EQ(bytes.begin()->first, "VC_Cam000_TestW");
    EXPECT_EQ(bytes.rbegin()->first, "VC_Cam005_TestW");
    std::uintmax_t total = 0, lowest = UINTMAX_MAX, highest = 0;
    for (const auto& [camera, size] : bytes) {
        EXPECT_EQ(size % kRecordBytes, 0u) << camera << ": whole records only";
        EXPECT_GE(static_cast<double>(size), expected - 2 * 524288.0) << camera << ": short by more than its buffer";
        total += size;
        lowest = std::min(lowest, size);
        highest = std::max(highest, size);
    }
    EXPECT_EQ(total, record["frames"]["written"].get<std::uintmax_t>() * kRecordBytes);
    EXPECT_EQ(record["bytesPerCamera"]["lowest"].get<std::uintmax_t>(), lowest);
    EXPECT_EQ(record["bytesPerCamera"]["highest"].get<std::uintmax_t>(), highest);
    // The page shows the same drive with its figures and chart.
    const std::vector<std::uint8_t> html = readWholeFile(page);
    const std::string text(html.begin(), html.end());
    EXPECT_NE(text.find("Recording Check Report"), std::string::npos);
    EXPECT_NE(text.find("<td class=\"frames-dropped\">0</td>"), std::string::npos);
    EXPECT_NE(text.find("class=\"chart lateness\""), std::string::npos);
    EXPECT_EQ(text.find("class=\"dropped\""), std::string::npos) << "no second is marked";
}

// Playback streams on a drive that keeps up play every frame of their cameras' files on time, and
// the text, the JSON and the page say so.
TEST(rkCliRecord, PlaybackOfAHealthyDriveIsOkWithNoLateFrame)
{
    rkTestMount ram("size=2300m");
    if (!ram.available()) GTEST_SKIP() << "needs a RAM drive, where nothing but this process decides the pace";
    rkTestFolder reports;
    const std::string page = (reports.path() / "record.html").string();
    const rkCliResult result = runCli({"record", "--drive", ram.root() + ",cameras=3,bitrate=1024", "--seconds", "6",
                                       "--playback", "4", "--json", "-", "--report", page});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("Recording OK"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Playback on " + ram.root() + ": OK (4 streams, "), std::string::npos) << result.err;
    const nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report["playback"], 4);
    const nlohmann::json& playback = report["drives"][0]["playback"];
    EXPECT_EQ(playback["verdict"], "OK");
    EXPECT_FALSE(playback.contains("reason"));
    EXPECT_EQ(playback["streams"], 4);
    EXPECT_EQ(playback["frames"]["due"], 4 * 25 * 6);
    EXPECT_EQ(playback["frames"]["played"], 4 * 25 * 6);
    EXPECT_EQ(playback["frames"]["late"], 0);
    EXPECT_LE(playback["latenessMs"]["p99"].get<double>(), playback["latenessMs"]["max"].get<double>());
    // The streams played what the run recorded for cameras 0 to 2 (the fourth plays camera 0 again).
    const fs::path played = fs::path(ram.root()) / "KorvelRecordingTest" / "VideoStreams2Read";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(played)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"VC_Cam000_TestR", "VC_Cam001_TestR", "VC_Cam002_TestR"}));
    const std::vector<std::uint8_t> html = readWholeFile(page);
    const std::string text(html.begin(), html.end());
    EXPECT_NE(text.find("<td class=\"playback-late\">0</td>"), std::string::npos);
    EXPECT_NE(text.find("<td class=\"playback-played\">600</td>"), std::string::npos);
}

// A real headroom search of short steps: each step printed as it ends, the plan's count first and
// doubled while nothing drops, and the count reported the largest step that dropped nothing, in
// the text, the JSON and the page alike.
TEST(rkCliRecord, TheHeadroomSearchReportsTheLargestCountThatDroppedNothing)
{
    rkTestMount ram("size=2300m");
    if (!ram.available()) GTEST_SKIP() << "needs a RAM drive, where nothing but this process decides the pace";
    rkTestFolder reports;
    const std::string page = (reports.path() / "record.html").string();
    const rkCliResult result =
        runCli({"record", "--drive", ram.root() + ",cameras=8,bitrate=256", "--seconds", "2", "--fps", "5",
                "--headroom", "--headroom-seconds", "1", "--json", "-", "--report", page});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const nlohmann::json report = nlohmann::json::parse(result.out);
    ASSERT_TRUE(report["drives"][0].contains("headroom")) << result.out;
    const nlohmann::json& headroom = report["drives"][0]["headroom"];
    const nlohmann::json& steps = headroom["steps"];
    ASSERT_GE(steps.size(), 1u);
    ASSERT_LE(steps.size(), 10u);
    EXPECT_EQ(steps[0]["cameras"], 8);
    std::uint32_t largestKept = 0;
    bool dropped = false;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto cameras = steps[i]["cameras"].get<std::uint32_t>();
        if (i > 0 && !dropped) {
            EXPECT_EQ(cameras, 2 * steps[i - 1]["cameras"].get<std::uint32_t>()) << i;
        }
        dropped = dropped || steps[i]["dropped"].get<bool>();
        if (!steps[i]["dropped"].get<bool>()) largestKept = std::max(largestKept, cameras);
    }
    EXPECT_EQ(headroom["cameras"], largestKept);
    EXPECT_EQ(headroom["planCameras"], 8);
    EXPECT_EQ(headroom["bitrateKbps"], 256);
    EXPECT_EQ(headroom["stepSeconds"], 1);
    const std::string line = "carries " + std::to_string(largestKept) + " cameras at 256 kbps; plan 8 → " +
                             std::to_string(headroom["percent"].get<long>()) + " % headroom";
    EXPECT_EQ(headroom["text"].get<std::string>().rfind(line, 0), 0u) << headroom["text"];
    EXPECT_NE(result.err.find("Headroom on " + ram.root() + ": " + headroom["text"].get<std::string>() + "\n"),
              std::string::npos)
        << result.err;
    std::size_t stepLines = 0;
    for (std::size_t at = result.err.find(" kbps for 1 s: "); at != std::string::npos;
         at = result.err.find(" kbps for 1 s: ", at + 1))
        ++stepLines;
    EXPECT_EQ(stepLines, steps.size()) << result.err;
    const std::vector<std::uint8_t> html = readWholeFile(page);
    const std::string text(html.begin(), html.end());
    EXPECT_NE(text.find("<p class=\"headroom\">Headroom: " + line), std::string::npos);
}
