/*
 * Runs the command line's two timed tests on temporary folders and checks the Prometheus text they
 * produce, in a file and on stdout, then the targets refused as usage errors. Successful runs are
 * judged twice: by exact text searched for in the output, and by promtool over the whole of it.
 * The refusals go through a table of arguments with the text expected for each.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/rkPlatformHost.h"
#include "rkCliInProcess.h"
#include "support/rkTestFolder.h"
#include "support/rkTestPromtool.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;

namespace {

// A label value as the text format writes it: a Windows path's separators doubled.
std::string labelValue(const std::string& text)
{
    std::string escaped;
    // Backslashes are the one character changed: C:\rec becomes C:\\rec, and a path with forward
    // slashes comes back as it was.
    for (const char c : text) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return escaped;
}

std::string textOf(const fs::path& file)
{
    const std::vector<std::uint8_t> bytes = readWholeFile(file);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Both timed tests leave their figures where node_exporter's textfile collector reads them, beside
// their other reports, labelled with this host and the drive.
TEST(rkCliPrometheus, BothTimedTestsWriteTheirFiguresForTheTextfileCollector)
{
    const struct {
        const char* command;
        const char* direction;
    } cases[] = {{"throughput", "write"}, {"record", "record"}};
    // Both folders are made anew for each command, so the second run cannot pass on a metrics file
    // left by the first.
    for (const auto& c : cases) {
        rkTestFolder drive;
        rkTestFolder reports;
        const fs::path metrics = reports.path() / "korvel.prom";
        const fs::path json = reports.path() / "run.json";
        const rkCliResult result = runCli({c.command, "--drive", drive.root() + ",cameras=1,bitrate=32", "--seconds",
                                           "2", "--json", json.string(), "--prometheus", metrics.string()});
        ASSERT_EQ(result.exitCode, 0) << c.command << result.out << result.err;
        const std::string text = textOf(metrics);
        // The labels are compared as one string, so their order (host, drive, direction) and the
        // spacing count as well as their values.
        const std::string labels = "{host=\"" + rkPlatformHost::hostName() + "\",drive=\"" + labelValue(drive.root()) +
                                   "\",direction=\"" + c.direction + "\"}";
        EXPECT_NE(text.find("korvel_stt_drive_ok" + labels + " 1.000000\n"), std::string::npos) << text;
        EXPECT_NE(text.find("korvel_stt_run_ok{host=\"" + rkPlatformHost::hostName() + "\",test=\"" + c.command +
                            "\"} 1.000000\n"),
                  std::string::npos)
            << text;
        // One run has to fill both reports: asking for metrics does not replace the JSON.
        EXPECT_FALSE(textOf(json).empty());
        expectPromtoolAccepts(text);
    }
}

TEST(rkCliPrometheus, TheMetricsGoToStdoutAloneWhenAsked)
{
    rkTestFolder drive;
    const rkCliResult result =
        runCli({"throughput", "--drive", drive.root() + ",bitrate=32", "--seconds", "1", "--prometheus", "-"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // A search backwards from position 0 can match only at the very start, so a single line of
    // ordinary text ahead of the metrics fails here.
    EXPECT_EQ(result.out.rfind("# HELP korvel_stt_run_ok ", 0), 0u) << result.out;
    EXPECT_NE(result.err.find("Throughput OK"), std::string::npos) << "the text goes to stderr: " << result.err;
    expectPromtoolAccepts(result.out);
}

TEST(rkCliPrometheus, ATargetThatCannotTakeTheMetricsIsRefusedBeforeTheTest)
{
    rkTestFolder drive;
    rkTestFolder reports;
    const std::string d = drive.root();
    const std::string json = (reports.path() / "run.json").string();

    // Two options may not share stdout, nor one file; the last case gives an existing folder where
    // a file is needed.
    const std::vector<rkCliUsageCase> cases = {
        {{"throughput", "--drive", d, "--json", "-", "--prometheus", "-"},
         "--prometheus: stdout already takes the JSON report; give the metrics a file name"},
        {{"record", "--drive", d, "--report", "-", "--prometheus", "-"},
         "--prometheus: stdout already takes the report page; give the metrics a file name"},
        {{"throughput", "--drive", d, "--json", json, "--prometheus", json},
         "--prometheus " + json + ": names the same file as --json; give each report a file of its own"},
        {{"record", "--drive", d, "--prometheus", reports.path().string()}, "--prometheus"},
    };
    expectUsageErrors(cases, {drive.path(), reports.path()});

    // This case needs the test folder to exist beforehand, so it comes after the table, whose
    // check is given the drive while still empty.
    const fs::path testData = drive.path() / "KorvelRecordingTest";
    fs::create_directory(testData);
    expectUsageErrors({{{"throughput", "--drive", d, "--prometheus", (testData / "korvel.prom").string()},
                        "lies in the test folder of --drive"}},
                      {testData, reports.path()});
}
