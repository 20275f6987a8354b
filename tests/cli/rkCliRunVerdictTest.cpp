#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/rkCliClosingLines.h"
#include "cli/rkCliUsageError.h"
#include "drives/rkDriveConfig.h"
#include "reports/rkReportHtml.h"
#include "reports/rkReportJson.h"
#include "reports/rkReportPrometheus.h"
#include "reports/rkReportReader.h"
#include "reports/rkSiteReport.h"
#include "runs/rkRunRecord.h"
#include "runs/rkRunVerdict.h"
#include "support/rkHtmlPage.h"
#include "support/rkTestFolder.h"
#include "support/rkTestMount.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;

namespace {

const std::string kDrive = "/mnt/video1/";
const std::string kHost = "rec-07";
const std::string kShortfall = "average 3.100 MB/s below the 8.800 MB/s needed";
const std::string kHealthReason = "disk health: /dev/sdb: 2 pending sectors";

enum class Health { ok, failing, noData };

struct Case {
    bool throughputOk;
    Health health;
    bool retentionMet;
    bool complete;
};

std::string contentOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A throughput test of one drive of 16 cameras at 4096 kbps on 4 TB, which holds 5.6 days of
// them, built as the command line builds it: a failing disk fails the drive's direction with its
// health, as the timed test's end does.
rkRunRecord recordOf(const Case& run)
{
    rkRunRecord record(rkTestMode::write, 1, 10, {"1.2.3.4", kHost, {2026, 12, 3, 16, 22, 15, 3, 250, 60}, {}});
    std::vector<rkDriveConfig> configs(1);
    configs[0].applySettings(kDrive, 16, 4096, false);
    rkRunRecord::VolumeFacts facts;
    facts.volume = {"ext4", "/dev/sdb1", "rw,relatime", "/mnt/video1"};
    facts.freeMB = 3800000.0;
    facts.totalBytes = 4000787030016ull;
    record.notePlan(configs, {{kDrive, facts}});
    record.noteRetention(kDrive, run.retentionMet ? 5 : 7);
    rkDriveHealth disk;
    disk.device = "/dev/sdb";
    disk.known = run.health != Health::noData;
    if (run.health == Health::failing) disk.problem = "2 pending sectors";
    record.noteHealth({{kDrive, {disk}}});
    record.addValidation(kDrive, 3800000.0, 2180.0);

    rkThroughputRun::Row row;
    row.srNo = 1;
    row.drive = kDrive;
    row.cameras = 16;
    row.bitrateKbps = 4096;
    row.expectedMBps = 8.8;
    const double rate = run.throughputOk ? 120.0 : 3.1;
    row.write = {true, rate, rate, run.throughputOk, rate, run.throughputOk ? "" : kShortfall, false};
    if (run.health == Health::failing) {
        row.write.ok = false;
        row.write.failed = true;
        row.write.reason = kHealthReason;
    }
    record.addSamples({row});
    const bool problem = !row.write.ok;
    record.finishRun({row}, run.complete ? "Processing Complete" : "Processing Aborted",
                     run.complete ? "100% complete." : "50% complete. (005 seconds remaining)",
                     problem ? "Insufficient throughput detected for one or more drives" : "Throughput OK");
    if (!run.complete) record.noteStoppedAfter(5);
    return record;
}

// What the run must be judged, worked out apart from the judging code: the word, the reasons in
// their order, the exit code and the site's word for the host.
struct Expected {
    std::string word;
    std::vector<std::string> reasons;
    int exitCode;
    std::string hostWord;
};

Expected expectedOf(const Case& run)
{
    Expected e;
    if (!run.complete) e.reasons.push_back("Stopped after 5 of 10 seconds: not proven");
    if (run.health == Health::failing)
        e.reasons.push_back("Disk health of " + kDrive + ": /dev/sdb: 2 pending sectors");
    else if (!run.throughputOk)
        e.reasons.push_back("Write on " + kDrive + ": " + kShortfall);
    if (!run.retentionMet) e.reasons.push_back("Retention on " + kDrive + ": Retention short: holds 5.6 of 7 days");
    // A drive failed for its disk's health says so once, as its health.
    const bool problem = run.health == Health::failing || !run.throughputOk || !run.retentionMet;
    if (!run.complete) {
        e.word = "Not proven";
        e.exitCode = rkCliExitStopped;
        e.hostWord = "not completed";
    } else {
        e.word = problem ? "Problem" : "OK";
        e.exitCode = problem ? rkCliExitInsufficient : rkCliExitOk;
        e.hostWord = problem ? "Problem" : "OK";
    }
    return e;
}

std::string summaryOf(const Expected& e)
{
    std::string text = e.word;
    for (std::size_t i = 0; i < e.reasons.size(); ++i) text += (i == 0 ? ": " : "; ") + e.reasons[i];
    return text;
}

std::string runOkGauge(const std::string& prometheus)
{
    const std::string sample = "korvel_stt_run_ok{host=\"" + kHost + "\",test=\"throughput\"} ";
    const std::size_t at = prometheus.find(sample);
    return at == std::string::npos
               ? "<none>"
               : prometheus.substr(at + sample.size(), prometheus.find('\n', at) - at - sample.size());
}

}  // namespace

// Every judged part of a run reaches one verdict, and every face shows that same verdict: the
// page's headline, the JSON, the closing line, the exit code, the Prometheus gauge and the host's
// row of a site. A drive short of its days, a failing disk or a stop before the end is never
// "OK" on any of them, whatever the drive's rates.
TEST(rkCliRunVerdict, EveryFaceOfARunShowsTheSameOverallVerdict)
{
    std::vector<Case> runs;
    for (const bool throughputOk : {true, false})
        for (const Health health : {Health::ok, Health::failing, Health::noData})
            for (const bool retentionMet : {true, false})
                for (const bool complete : {true, false})
                    runs.push_back({throughputOk, health, retentionMet, complete});
    for (const Case& run : runs) {
        SCOPED_TRACE(std::string(run.throughputOk ? "throughput OK" : "throughput Problem") + ", health " +
                     (run.health == Health::ok        ? "OK"
                      : run.health == Health::failing ? "failing"
                                                      : "no data") +
                     (run.retentionMet ? ", retention met" : ", retention short") +
                     (run.complete ? ", complete" : ", stopped"));
        const rkRunRecord record = recordOf(run);
        const Expected expected = expectedOf(run);
        const std::string summary = summaryOf(expected);

        const rkHtmlPage page(rkReportHtml::page(record));
        ASSERT_TRUE(page.wellFormed()) << page.error();
        EXPECT_EQ(page.text("//h:header/h:p[@id='verdict']"), summary);
        EXPECT_EQ(page.texts("//h:p[@id='verdict']/h:span[@class='reason']"), expected.reasons);
        EXPECT_EQ(page.text("//h:p[@id='verdict']/@class"), expected.word == "OK"           ? "verdict ok"
                                                            : expected.word == "Not proven" ? "verdict neutral"
                                                                                            : "verdict problem");
        EXPECT_EQ(page.text("//h:span[@id='result']"), record.result()) << "the timed phase's own result, beside it";

        const std::string jsonText = rkReportJson::text(record);
        const nlohmann::json json = nlohmann::json::parse(jsonText);
        EXPECT_EQ(json["verdict"], expected.word);
        std::vector<std::string> reasons;
        for (const auto& reason : json["reasons"]) reasons.push_back(reason["text"]);
        EXPECT_EQ(reasons, expected.reasons);

        const std::vector<std::string> lines = rkCliClosingLines(record);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Verdict: " + summary);
        EXPECT_EQ(rkCliExitCodeOf(rkRunVerdict::of(record)), expected.exitCode);
        EXPECT_EQ(runOkGauge(rkReportPrometheus::text(record)), expected.word == "OK" ? "1.000000" : "0.000000");

        // The site reads the JSON back, as `merge` does.
        const rkSiteReport site({{"rec-07.json", rkReportReader::read(jsonText)}}, {});
        ASSERT_EQ(site.hosts().size(), 1u);
        const rkSiteReport::Host& host = site.hosts()[0];
        EXPECT_EQ(host.verdict(), expected.hostWord);
        EXPECT_EQ(host.reasons, expected.reasons);
        const nlohmann::json siteJson = nlohmann::json::parse(site.json());
        EXPECT_EQ(siteJson["hosts"][0]["verdict"], expected.hostWord);
        EXPECT_EQ(siteJson["hosts"][0]["reasons"], expected.reasons);
        EXPECT_EQ(siteJson["hosts"][0]["reports"][0]["verdict"], expected.word);
        const rkHtmlPage sitePage(site.page());
        ASSERT_TRUE(sitePage.wellFormed()) << sitePage.error();
        EXPECT_EQ(sitePage.texts("//h:section[@class='report']//h:td[@class='verdict']/h:span[@class='reason']"),
                  expected.reasons);
        EXPECT_EQ(sitePage.text("//h:section[@class='report']//h:td[@class='verdict']/h:span[1]"), expected.word);
        EXPECT_EQ(site.outcome() == rkSiteReport::Outcome::ready, expected.word == "OK");
    }
}

// Each way a run ends, and each part judged besides the rates, gives its word, its exit code and its
// reasons, most serious first: a failed validation or a stop outranks any problem found, a drive
// found changed outranks its rates, and a fill short of its percent is a problem of its own.
TEST(rkCliRunVerdict, TheWorstReasonDecidesTheWordAndTheExitCode)
{
    const Case fine{true, Health::ok, true, true};
    const struct {
        const char* why;
        std::function<void(rkRunRecord&)> change;
        std::string word;
        int exitCode;
        std::vector<std::string> kinds;
    } cases[] = {
        {"all passed", [](rkRunRecord&) {}, "OK", rkCliExitOk, {}},
        {"filled to 40 % of the 60 % asked",
         [](rkRunRecord& record) {
             record.noteFill(60, {{kDrive, 40.2}});
         },
         "Problem",
         rkCliExitInsufficient,
         {"fill"}},
        {"filled to a little under the percent asked",
         [](rkRunRecord& record) {
             record.noteFill(60, {{kDrive, 59.4}});
         },
         "OK",
         rkCliExitOk,
         {}},
        {"the drive changed",
         [](rkRunRecord& record) { record.noteChangedDrives({kDrive}); },
         "Problem",
         rkCliExitValidation,
         {"drive changed"}},
        {"the drive changed and is short of its days",
         [](rkRunRecord& record) {
             record.noteRetention(kDrive, 7);
             record.noteChangedDrives({kDrive});
         },
         "Problem",
         rkCliExitValidation,
         {"drive changed", "retention"}},
        {"stopped before the timed phase, short of its days",
         [](rkRunRecord& record) {
             record.noteRetention(kDrive, 7);
             record.finishWithoutRun(rkRunOutcome::aborted());
         },
         "Not proven",
         rkCliExitAborted,
         {"stopped before the timed phase", "retention"}},
        {"validation failed",
         [](rkRunRecord& record) {
             record.finishWithoutRun(rkRunOutcome::failedValidation(
                 "Error. Unable to complete the validation: " + kDrive + ": the drive is gone"));
             record.noteValidationFailure(kDrive, "the drive is gone");
         },
         "Failed",
         rkCliExitValidation,
         {"failed before the timed phase"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        rkRunRecord record = recordOf(fine);
        c.change(record);
        const rkRunVerdict verdict = rkRunVerdict::of(record);
        EXPECT_EQ(verdict.text(), c.word);
        EXPECT_EQ(rkCliExitCodeOf(verdict), c.exitCode);
        std::vector<std::string> kinds;
        for (const auto& reason : verdict.reasons()) kinds.push_back(rkRunVerdict::kindText(reason.kind));
        EXPECT_EQ(kinds, c.kinds);
        // Written and read back, the report states the same verdict and reasons.
        const std::string json = rkReportJson::text(record);
        EXPECT_EQ(nlohmann::json::parse(json)["verdict"], c.word);
        EXPECT_EQ(rkReportReader::read(json).json(), json);
    }
}

// The run that passed on its rates but not on its days: on a drive of 3000 MB that holds 2.8 days
// of one camera at 32 kbps, three days asked fail it on every face, the site's too, while the
// throughput result beside the verdict stays what the rates say.
TEST(rkCliRunVerdict, ADriveShortOfItsDaysFailsTheRunOnEveryFaceEndToEnd)
{
    rkTestMount drive("size=3000m");
    if (!drive.available()) GTEST_SKIP() << "needs root to mount a file system of a known size";
    rkTestFolder reports;
    const fs::path json = reports.path() / "run.json", page = reports.path() / "run.html",
                   metrics = reports.path() / "run.prom", sitePage = reports.path() / "site.html";
    const rkCliResult result =
        runCli({"throughput", "--drive", drive.root() + ",bitrate=32,days=3", "--seconds", "2", "--json", json.string(),
                "--report", page.string(), "--prometheus", metrics.string()});
    const std::string reason = "Retention on " + drive.root() + ": Retention short: holds 2.8 of 3 days";
    ASSERT_EQ(result.exitCode, rkCliExitInsufficient) << result.out << result.err;
    EXPECT_NE(result.out.find("\nThroughput OK\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.substr(result.out.rfind('\n', result.out.size() - 2) + 1),
              "Verdict: Problem: " + reason + "\n");

    const nlohmann::json report = nlohmann::json::parse(contentOf(json));
    EXPECT_EQ(report["result"], "Throughput OK");
    EXPECT_EQ(report["verdict"], "Problem");
    ASSERT_EQ(report["reasons"].size(), 1u) << report["reasons"].dump();
    EXPECT_EQ(report["reasons"][0]["kind"], "retention");
    EXPECT_EQ(report["reasons"][0]["drive"], drive.root());
    EXPECT_EQ(report["reasons"][0]["text"], reason);

    const rkHtmlPage html(contentOf(page));
    ASSERT_TRUE(html.wellFormed()) << html.error();
    EXPECT_EQ(html.text("//h:p[@id='verdict']/@class"), "verdict problem");
    EXPECT_EQ(html.text("//h:p[@id='verdict']"), "Problem: " + reason);
    EXPECT_EQ(html.text("//h:span[@id='result']"), "Throughput OK");

    EXPECT_NE(contentOf(metrics).find("korvel_stt_run_ok{host=\"" + report["host"].get<std::string>() +
                                      "\",test=\"throughput\"} 0.000000\n"),
              std::string::npos)
        << contentOf(metrics);

    const rkCliResult merged = runCli({"merge", json.string(), "--report", sitePage.string()});
    EXPECT_EQ(merged.exitCode, rkCliExitInsufficient) << merged.out << merged.err;
    EXPECT_NE(merged.out.find(": Problem (1 drive): " + reason + "\n"), std::string::npos) << merged.out;
    const rkHtmlPage site(contentOf(sitePage));
    ASSERT_TRUE(site.wellFormed()) << site.error();
    EXPECT_EQ(site.text("//h:section[@class='report']//h:td[@class='verdict']/h:span[1]"), "Problem");
    EXPECT_EQ(site.text("//h:section[@class='report']//h:td[@class='verdict']/h:span[@class='reason']"), reason);
}
