/*
 * Proves that the JSON reports follow the published schema, and that the check behind this proof
 * can fail. The first test gathers reports in one folder from two sources, real runs of the tool
 * and texts made from sample plans, and only then checks them in one loop. The second takes one
 * valid sample text, damages one field at a time and expects each copy to be refused. Both skip
 * when the schema check says it is unavailable.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/rkPlatformHost.h"
#include "runs/rkProductVersion.h"

#include "support/rkSampleReports.h"
#include "support/rkSchemaCheck.h"
#include "support/rkTestFolder.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;

// The JSON of real short runs of both commands, of a validation that failed, and every kind of
// report the other tests make from records, each checked against the published schema.
TEST(rkCliReportSchema, EveryReportTheTestsWriteFollowsTheSchema)
{
    rkTestFolder drive, other, reports;
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        // 3 for a validation that fails; a timed run on a busy machine may end OK (0) or with a
        // problem (1), and either report must follow the schema.
        int exitCode;
    } runs[] = {
        {"a write test", {"throughput", "--drive", drive.root() + ",bitrate=32", "--seconds", "1"}, 0},
        {"a test of both directions on two drives",
         {"throughput", "--drive", drive.root() + ",bitrate=32", "--drive", other.root() + ",bitrate=32,days=1",
          "--mode", "both", "--seconds", "2"},
         0},
        {"a recording check with playback",
         {"record", "--drive", drive.root() + ",bitrate=32", "--drive", other.root() + ",ignore", "--seconds", "2",
          "--playback", "1"},
         0},
        {"a failed validation",
         {"throughput", "--drive", drive.root() + ",cameras=9999,bitrate=102400", "--minutes", "60"},
         3},
        {"a recording check whose validation failed",
         {"record", "--drive", drive.root() + ",cameras=9999,bitrate=102400", "--minutes", "60"},
         3},
    };
    // Shared by both loops below, so no name is used twice: the five runs write report-1.json to
    // report-5.json, the six samples report-6.json to report-11.json.
    int file = 0;
    // The schema check waits until this list is full. GTEST_SKIP leaves the whole test, so
    // checking inside the first loop would drop the exit code and field checks of the later runs
    // wherever the schema check is unavailable.
    std::vector<std::pair<std::string, fs::path>> written;
    for (const auto& run : runs) {
        const fs::path json = reports.path() / ("report-" + std::to_string(++file) + ".json");
        std::vector<std::string> arguments = run.arguments;
        // The same list goes to the tool and is compared with commandLine below, so the report has
        // to hold --json and its own path too.
        arguments.insert(arguments.end(), {"--json", json.string()});
        const rkCliResult result = runCli(arguments);
        if (run.exitCode == 0)
            ASSERT_TRUE(result.exitCode == 0 || result.exitCode == 1) << run.name << "\n" << result.err;
        else
            ASSERT_EQ(result.exitCode, run.exitCode) << run.name << "\n" << result.err;
        written.emplace_back(run.name, json);
        // Where and when: the arguments as given and this machine's name, whatever the outcome.
        const auto bytes = readWholeFile(json);
        const nlohmann::json report = nlohmann::json::parse(std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(report["commandLine"], arguments) << run.name;
        EXPECT_EQ(report["host"], rkPlatformHost::hostName()) << run.name;
        EXPECT_EQ(report["tool"]["version"], rkProductVersion()) << run.name;
    }
    rkSamplePlan everything;
    // The literal is split after \xff because a hex escape takes every hex digit that follows it,
    // and the e of eo2 is one. The byte is not valid UTF-8, so the samples cover a drive name that
    // JSON can't hold as it is.
    everything.drives = {"/mnt/video1/",
                         "/mnt/vid\xff"
                         "eo2/",
                         "/mnt/video3/"};
    everything.problems = {
        "/mnt/vid\xff"
        "eo2/"};
    everything.ignored = {"/mnt/video3/"};
    everything.fillPercent = 60;
    everything.retentionDays = 30;
    everything.mode = rkTestMode::writeAndRead;
    // Each variant is a copy that changes one setting, so the odd drive name, the problem and the
    // ignored drive stay in all of them.
    rkSamplePlan failed = everything;
    failed.validationFailed = true;
    rkSamplePlan stopped = everything;
    stopped.stoppedAfter = 3;
    rkSamplePlan stoppedFirst = everything;
    stoppedFirst.stoppedAfter = 0;
    const std::pair<const char*, std::string> samples[] = {
        {"a made-up test of everything", rkSampleThroughputJson(everything)},
        {"a made-up failed validation", rkSampleThroughputJson(failed)},
        {"a made-up test stopped in its timed phase", rkSampleThroughputJson(stopped)},
        {"a made-up test stopped before its timed phase", rkSampleThroughputJson(stoppedFirst)},
        {"a made-up recording check stopped in its timed phase", rkSampleRecordingJson(stopped, 0, false)},
        {"a made-up recording check with playback and headroom", rkSampleRecordingJson(everything, 2, true)},
    };
    for (const auto& [name, text] : samples) {
        const fs::path json = reports.path() / ("report-" + std::to_string(++file) + ".json");
        writeWholeFile(json, text);
        written.emplace_back(name, json);
    }
    for (const auto& [name, json] : written) {
        const rkSchemaCheck check = rkCheckAgainstSchema(json, KORVEL_REPORT_SCHEMA);
        if (check.status == rkSchemaCheck::Status::unavailable) GTEST_SKIP() << check.text;
        EXPECT_EQ(check.status, rkSchemaCheck::Status::valid) << name << ":\n" << check.text;
    }
}

// The check itself can fail: a report that breaks the schema in one field is found out.
TEST(rkCliReportSchema, AReportThatBreaksTheSchemaIsFoundOut)
{
    const std::string report = rkSampleThroughputJson({});
    // The unbroken text has to pass first; otherwise a refusal below could come from something
    // other than the changed field.
    const rkSchemaCheck good = rkCheckTextAgainstSchema(report, KORVEL_REPORT_SCHEMA);
    if (good.status == rkSchemaCheck::Status::unavailable) GTEST_SKIP() << good.text;
    EXPECT_EQ(good.status, rkSchemaCheck::Status::valid) << good.text;
    // Each text on the left has to occur in the sample, spaces included: find would otherwise give
    // npos and replace would throw. Only the first match changes, so the +01:00 pair takes the UTC
    // offset from a single time stamp.
    for (const auto& [from, to] :
         std::vector<std::pair<std::string, std::string>>{{"\"schemaVersion\": 4", "\"schemaVersion\": 3"},
                                                          {"\"outcome\": \"complete\"", "\"outcome\": \"done\""},
                                                          {"\"secondsRun\": 5", "\"secondsRun\": -1"},
                                                          {"\"verdict\": \"OK\"", "\"verdict\": \"Fine\""},
                                                          {"+01:00\"", "\""},
                                                          {"\"fileSystem\"", "\"fs\""}}) {
        std::string broken = report;
        broken.replace(broken.find(from), from.size(), to);
        const rkSchemaCheck check = rkCheckTextAgainstSchema(broken, KORVEL_REPORT_SCHEMA);
        EXPECT_EQ(check.status, rkSchemaCheck::Status::invalid) << to;
    }
}
