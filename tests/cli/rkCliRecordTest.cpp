#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "support/rkTestFolder.h"
#include "support/rkTestMount.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;

namespace {

std::size_t lineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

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
    struct Case {
        std::vector<std::string> arguments;
        const char* mentions;
    };
    const Case cases[] = {
        {{"record"}, "--drive"},
        {{"record", "--drive", d, "--fps", "0"}, "--fps: Enter an integer between 1 and 60."},
        {{"record", "--drive", d, "--fps", "61"}, "--fps: Enter an integer between 1 and 60."},
        {{"record", "--drive", d, "--fps", "25.5"}, "--fps: Enter a positive integer."},
        {{"record", "--drive", d, "--fps", "+25"}, "--fps: Enter a positive integer."},
        {{"record", "--drive", d, "--fps", ""}, "--fps: Enter a positive integer."},
        {{"record", "--drive", d, "--buffer-ms", "99"}, "--buffer-ms: Enter an integer between 100 and 60000."},
        {{"record", "--drive", d, "--buffer-ms", "60001"}, "--buffer-ms: Enter an integer between 100 and 60000."},
        {{"record", "--drive", d, "--buffer-ms", "2s"}, "--buffer-ms: Enter a positive integer."},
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
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.arguments) shown += a + " ";
        const rkCliResult result = runCli(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << shown << "\n" << result.err;
        EXPECT_EQ(lineCount(result.err), 1u) << shown << "\n" << result.err;
        EXPECT_EQ(result.err.rfind("korvel-stt: ", 0), 0u) << shown << "\n" << result.err;
        EXPECT_NE(result.err.find(c.mentions), std::string::npos) << shown << "\n" << result.err;
        EXPECT_TRUE(result.out.empty()) << shown << "\n" << result.out;
        EXPECT_TRUE(fs::is_empty(drive.path())) << shown << ": nothing is written";
        EXPECT_TRUE(fs::is_empty(reports.path())) << shown << ": no report is written";
    }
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
    EXPECT_NE(result.err.find("Recording on " + root + ": OK (1500 of 1500 frames written, 0 dropped"),
              std::string::npos)
        << result.err;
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
    EXPECT_EQ(record["frames"]["written"], 1500);
    EXPECT_EQ(record["frames"]["dropped"], 0);
    EXPECT_EQ(record["samples"].size(), 10u);
    for (const auto& second : record["samples"]) EXPECT_EQ(second["droppedFrames"], 0);
    EXPECT_LE(record["latenessMs"]["p50"].get<double>(), record["latenessMs"]["p99"].get<double>());
    EXPECT_LE(record["latenessMs"]["p99"].get<double>(), record["latenessMs"]["max"].get<double>());
    // 4096 kbps is 524288 bytes a second; the files hold that, plus 9 header bytes in 20981.
    const double expected = 4096.0 * 128.0 * 10.0;
    EXPECT_NEAR(record["bytesPerCamera"]["expected"].get<double>(), expected, expected * 0.01);
    EXPECT_NEAR(record["bytesPerCamera"]["lowest"].get<double>(), expected, expected * 0.01);
    EXPECT_NEAR(record["bytesPerCamera"]["highest"].get<double>(), expected, expected * 0.01);
    const auto bytes = bytesByCamera(root);
    ASSERT_EQ(bytes.size(), 6u);
    EXPECT_EQ(bytes.begin()->first, "VC_Cam000_TestW");
    EXPECT_EQ(bytes.rbegin()->first, "VC_Cam005_TestW");
    for (const auto& [camera, size] : bytes)
        EXPECT_NEAR(static_cast<double>(size), expected, expected * 0.01) << camera;
    // The page shows the same drive with its figures and chart.
    const std::vector<std::uint8_t> html = readWholeFile(page);
    const std::string text(html.begin(), html.end());
    EXPECT_NE(text.find("Recording Check Report"), std::string::npos);
    EXPECT_NE(text.find("<td class=\"frames-dropped\">0</td>"), std::string::npos);
    EXPECT_NE(text.find("class=\"chart lateness\""), std::string::npos);
    EXPECT_EQ(text.find("class=\"dropped\""), std::string::npos) << "no second is marked";
}
