/*
 * Runs the real program's merge command on reports built by the sample writers and checks what
 * comes out. reportOf makes a host's JSON, the tests write it to a temporary folder, and runCli
 * starts the program on those files. The results are then read back from both streams, the HTML
 * page (through XPath) and the site JSON. The exit codes expected here are 0 for a ready site, 1
 * for a drive with a problem, 3 for a host not tested or not completed, and 2 for input or
 * arguments refused.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/rkHtmlPage.h"
#include "support/rkSampleReports.h"
#include "support/rkSchemaCheck.h"
#include "support/rkTestFolder.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;

namespace {

// One host's report as the real writers make it: a write test, or a recording check.
struct HostReport {
    std::string host;
    bool recording = false;
    // Drive roots, spelled as in reportOf's plan, that get a problem in the report; empty for a
    // host that is OK.
    std::set<std::string> problems{};
    // As rkSamplePlan has it: stopped after that many seconds; negative for a test run to its end.
    int stoppedAfter = -1;
};

// The same two drives go into each report, which is why a tested host has two rows and two charts
// in the expectations below.
std::string reportOf(const HostReport& r)
{
    rkSamplePlan plan;
    plan.host = r.host;
    plan.drives = {"/mnt/video1/", "/mnt/video2/"};
    plan.problems = r.problems;
    plan.stoppedAfter = r.stoppedAfter;
    return r.recording ? rkSampleRecordingJson(plan, 0, false) : rkSampleThroughputJson(plan);
}

// What one row of the site's table shows.
struct Row {
    std::string host, drive, result, reason;
    // EXPECT_EQ on vectors of rows needs this, and operator<< below makes a mismatch readable
    // instead of a byte dump.
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.host << " | " << row.drive << " | " << row.result << " | " << row.reason;
}

// Each cell query is relative to its tr, so the cells of one row stay together. Rows keep the
// order in which nodes finds them, so comparing them checks the order too.
std::vector<Row> rowsOf(const rkHtmlPage& page)
{
    std::vector<Row> rows;
    for (const void* tr : page.nodes("//h:table[@class='site']/h:tbody/h:tr"))
        rows.push_back({page.text("h:td[@class='host']", tr), page.text("h:td[@class='drive']", tr),
                        page.text("h:td[@class='result']", tr), page.text("h:td[@class='reason']", tr)});
    return rows;
}

// getline drops the newline and makes no difference between a last line with and without one, so
// tests that care about it compare the whole text instead.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string readText(const fs::path& path)
{
    const auto bytes = readWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Appears both in the printed line and in the reason cell of the page, after a "Recording on"
// prefix in the line only.
const char* const kDropped = "412 frames dropped; longest stall 3.2 s at 00:01";

}  // namespace

// Sets of reports written by the real writers (and, for the refused inputs, a report of another
// layout and one cut short), merged by the real program: the verdict, the exit code, the lines,
// every row of the page's table and every chart.
TEST(rkCliMerge, EachSetOfReportsGivesItsVerdictExitCodeAndPage)
{
    // An empty expect means that --expect is not passed. With it, hosts come in the order of the
    // hosts file: rec-01, rec-03, rec-02 gives charts 2, 0, 2, though the reports were passed as
    // rec-01, rec-02. In the stopped case the problem on /mnt/video2/ still shows in the printed
    // line, but both rows read Not completed and the exit code is 3, not 1. The two refused cases
    // leave verdict, lines, rows and charts empty, since the loop moves on before it uses them.
    const struct {
        const char* name;
        std::vector<HostReport> reports;
        // Written as given after the reports: "other-version.json" or "damaged.json".
        std::string extraFile;
        std::vector<std::string> expect;
        int exitCode;
        std::string verdict;
        std::vector<std::string> lines;
        std::vector<Row> rows;
        // Charts of each host's section, in the order of the hosts.
        std::vector<std::size_t> charts;
    } cases[] = {
        {"all OK",
         {{"rec-01", false, {}}, {"rec-02", true, {}}},
         "",
         {"rec-01", "rec-02"},
         0,
         "Site ready",
         {"rec-01: OK", "rec-02: OK", "Site ready"},
         {{"rec-01", "/mnt/video1/", "OK", ""},
          {"rec-01", "/mnt/video2/", "OK", ""},
          {"rec-02", "/mnt/video1/", "OK", ""},
          {"rec-02", "/mnt/video2/", "OK", ""}},
         {2, 2}},
        {"one Problem",
         {{"rec-01", false, {}}, {"rec-02", true, {"/mnt/video2/"}}},
         "",
         {},
         1,
         "1 host, 1 drive with a problem",
         {"rec-01: OK", "rec-02: Problem (1 drive): Recording on /mnt/video2/: " + std::string(kDropped),
          "1 host, 1 drive with a problem"},
         {{"rec-01", "/mnt/video1/", "OK", ""},
          {"rec-01", "/mnt/video2/", "OK", ""},
          {"rec-02", "/mnt/video1/", "OK", ""},
          {"rec-02", "/mnt/video2/", "Problem", kDropped}},
         {2, 2}},
        {"a missing host",
         {{"rec-01", false, {}}, {"rec-02", false, {}}},
         "",
         {"rec-01", "rec-03", "rec-02"},
         3,
         "1 host not tested",
         {"rec-01: OK", "rec-03: not tested: no report from this host, which the hosts file lists", "rec-02: OK",
          "1 host not tested"},
         {{"rec-01", "/mnt/video1/", "OK", ""},
          {"rec-01", "/mnt/video2/", "OK", ""},
          {"rec-03", "--", "Not tested", "no report from this host, which the hosts file lists"},
          {"rec-02", "/mnt/video1/", "OK", ""},
          {"rec-02", "/mnt/video2/", "OK", ""}},
         {2, 0, 2}},
        {"a host whose test was stopped",
         {{"rec-01", false, {}}, {"rec-02", true, {"/mnt/video2/"}, 3}},
         "",
         {},
         3,
         "1 host not completed",
         {"rec-01: OK",
          "rec-02: not completed: Stopped after 3 of 5 seconds: not proven; Recording on /mnt/video2/: " +
              std::string(kDropped),
          "1 host not completed"},
         {{"rec-01", "/mnt/video1/", "OK", ""},
          {"rec-01", "/mnt/video2/", "OK", ""},
          {"rec-02", "/mnt/video1/", "Not completed", "not completed: Stopped after 3 of 5 seconds"},
          {"rec-02", "/mnt/video2/", "Not completed", "not completed: Stopped after 3 of 5 seconds"}},
         {2, 2}},
        {"a file of another schema version", {{"rec-01", false, {}}}, "other-version.json", {}, 2, "", {}, {}, {}},
        {"a damaged file", {{"rec-01", false, {}}}, "damaged.json", {}, 2, "", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rkTestFolder folder;
        std::vector<std::string> arguments{"merge"};
        for (const auto& r : c.reports) {
            const fs::path file = folder.path() / (r.host + ".json");
            writeWholeFile(file, reportOf(r));
            arguments.push_back(file.string());
        }
        const fs::path extra = folder.path() / c.extraFile;
        if (c.extraFile == "other-version.json") {
            nlohmann::json report = nlohmann::json::parse(reportOf({"rec-09"}));
            // 1 lies just below the range 2 to 4 that the error message names.
            report["schemaVersion"] = 1;
            writeWholeFile(extra, report.dump(2));
        } else if (c.extraFile == "damaged.json") {
            const std::string whole = reportOf({"rec-09"});
            // Half of the text lacks the closing brace of the whole object, so it does not parse.
            writeWholeFile(extra, whole.substr(0, whole.size() / 2));
        }
        if (!c.extraFile.empty()) arguments.push_back(extra.string());
        if (!c.expect.empty()) {
            // The comment line at the top and the blank line at the end must not count as hosts:
            // the missing-host case expects exactly three.
            std::string hosts = "# the site's recorders\n";
            for (const auto& host : c.expect) hosts += host + "\n";
            writeWholeFile(folder.path() / "hosts.txt", hosts + "\n");
            arguments.insert(arguments.end(), {"--expect", (folder.path() / "hosts.txt").string()});
        }
        const fs::path page = folder.path() / "site.html";
        const fs::path json = folder.path() / "site.json";
        arguments.insert(arguments.end(), {"--report", page.string(), "--json", json.string()});

        const rkCliResult result = runCli(arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        // A refused report ends the case here, as there is no page or JSON to read. The message is
        // matched as a prefix, so details after ": not JSON" may vary.
        if (c.exitCode == 2) {
            const std::string message =
                c.extraFile == "damaged.json" ? ": not JSON" : ": schemaVersion 1: this korvel-stt reads 2 to 4";
            EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
            EXPECT_EQ(result.err.rfind("korvel-stt: " + extra.string() + message, 0), 0u) << result.err;
            EXPECT_FALSE(fs::exists(page)) << "nothing is written from part of the reports";
            EXPECT_FALSE(fs::exists(json));
            continue;
        }
        EXPECT_EQ(linesOf(result.out), c.lines);
        EXPECT_EQ(result.err, "");

        const rkHtmlPage site(readText(page));
        // A page that does not parse stops the test, as the queries below would have nothing to
        // work on.
        ASSERT_TRUE(site.wellFormed()) << site.error();
        EXPECT_EQ(site.text("//h:p[@id='verdict']"), c.verdict);
        // The class has only two values here: exit codes 1 and 3 both give "verdict problem".
        EXPECT_EQ(site.text("//h:p[@id='verdict']/@class"), c.exitCode == 0 ? "verdict ok" : "verdict problem");
        EXPECT_EQ(rowsOf(site), c.rows);
        for (std::size_t i = 0; i < c.charts.size(); ++i)
            EXPECT_EQ(site.nodes("//h:section[@id='host-" + std::to_string(i + 1) + "']//s:svg").size(), c.charts[i])
                << "host " << i + 1;

        const nlohmann::json written = nlohmann::json::parse(readText(json));
        EXPECT_EQ(written["verdict"], c.verdict);
        EXPECT_EQ(written["ready"], c.exitCode == 0);
        // charts has one entry per host, the missing one included, so its size is also the number
        // of hosts.
        EXPECT_EQ(written["hosts"].size(), c.charts.size());
        const rkSchemaCheck check = rkCheckAgainstSchema(json, KORVEL_SITE_SCHEMA);
        // Fails only on the status invalid, with the check's text as the explanation; any other
        // status passes.
        EXPECT_NE(check.status, rkSchemaCheck::Status::invalid) << check.text;
    }
}

// The site's JSON may go to stdout, the lines then going to stderr; the arguments' mistakes are
// one line and exit code 2 before any report is read.
TEST(rkCliMerge, TheJsonGoesToStdoutAndMistakesAreOneLine)
{
    rkTestFolder folder;
    const fs::path report = folder.path() / "rec-01.json";
    writeWholeFile(report, reportOf({"rec-01"}));
    const fs::path fifo = folder.path() / "hosts.fifo";
    // Opening a FIFO to read blocks until someone opens it to write. The program has to look at
    // the file type first, or this test would hang instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const rkCliResult toStdout = runCli({"merge", report.string(), "--json", "-"});
    EXPECT_EQ(toStdout.exitCode, 0) << toStdout.err;
    // parse throws on anything besides one JSON value, so a status line that strayed to stdout
    // would fail here.
    EXPECT_EQ(nlohmann::json::parse(toStdout.out)["verdict"], "Site ready");
    EXPECT_EQ(linesOf(toStdout.err), (std::vector<std::string>{"rec-01: OK", "Site ready"}));

    // hosts.txt is never written in this folder, so its --expect names a missing file. "-" for
    // both outputs is refused, since stdout can carry just one of them.
    const struct {
        std::vector<std::string> arguments;
        std::string mentions;
    } mistakes[] = {
        {{"merge"}, "REPORT is required"},
        {{"merge", (folder.path() / "missing.json").string()}, "missing.json: No such file or directory"},
        {{"merge", report.string(), "--expect", (folder.path() / "hosts.txt").string()}, "--expect"},
        {{"merge", report.string(), "--json", "-", "--report", "-"}, "--report"},
        {{"merge", report.string(), "--report", folder.path().string()}, "--report"},
        // Given by mistake, none is read: a folder, a device without end, a FIFO nobody writes.
        {{"merge", report.string(), folder.path().string()}, folder.path().string() + ": a folder, not a report"},
        {{"merge", "/dev/zero"}, "/dev/zero: not a regular file"},
        {{"merge", fifo.string()}, "hosts.fifo: not a regular file"},
        {{"merge", report.string(), "--expect", "/dev/zero"}, "--expect: /dev/zero: not a regular file"},
    };
    for (const auto& m : mistakes) {
        const rkCliResult result = runCli(m.arguments);
        EXPECT_EQ(result.exitCode, 2) << m.mentions;
        EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
        EXPECT_NE(result.err.find(m.mentions), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

// A run named on the command line takes one value, so the reports after it stay reports; and a
// site whose only reports are of other runs has tested nothing, whether the hosts file lists the
// host or not.
TEST(rkCliMerge, ReportsOfAnotherRunNeverMakeASiteReady)
{
    rkTestFolder folder;
    const fs::path report = folder.path() / "rec-01.json";
    writeWholeFile(report, reportOf({"rec-01"}));
    // The run ID is tried before and after the report: if --run-id took more than one value, the
    // first order would swallow the report's path.
    const std::vector<std::vector<std::string>> orders = {{"merge", "--run-id", "new", report.string()},
                                                          {"merge", report.string(), "--run-id", "new"}};
    for (const auto& arguments : orders) {
        const rkCliResult result = runCli(arguments);
        EXPECT_EQ(result.exitCode, 3) << result.err;
        EXPECT_EQ(
            linesOf(result.out),
            (std::vector<std::string>{"rec-01: not tested: only a report that names no run, not of the runs merged",
                                      "1 host not tested"}));
    }
}

// One damaged host file among good ones: the real program refuses the whole site in one line
// naming the file and the field, exit code 2, writes nothing, and never aborts.
TEST(rkCliMerge, ADamagedReportIsOneLineNamingItsFieldAndNothingIsWritten)
{
    const std::string good = reportOf({"rec-07"});
    // Puts raw text where the pointer leads. A placeholder string is set first and then replaced,
    // with its two quotes, 14 characters in all, because a value such as 1e400 does not fit the
    // library's number type. A pointer to a member that does not exist would add it rather than
    // fail, so the path must match the report's layout.
    const auto edited = [&good](const std::string& pointer, const std::string& replacement) {
        nlohmann::json report = nlohmann::json::parse(good);
        report[nlohmann::json::json_pointer(pointer)] = "@@replaced@@";
        std::string text = report.dump(2);
        text.replace(text.find("\"@@replaced@@\""), 14, replacement);
        return text;
    };
    // The line gives the pointer in another notation, /drives/0/write/averageMBps as
    // drives[0].write.averageMBps, and the value as it stands in the file.
    const struct {
        std::string text;
        std::string line;
    } cases[] = {
        {edited("/drives/0/write/averageMBps", "1e400"), "drives[0].write.averageMBps: 1e400 is out of range"},
        {edited("/seconds", "-5"), "seconds: -5 is out of range (1 to 3600)"},
        {edited("/seconds", "true"), "seconds: true is not a number"},
        {edited("/drives", "{}"), "drives: {} is not an array"},
        {edited("/drives/1/write/samples", "null"), "drives[1].write.samples: null is not an array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        rkTestFolder folder;
        writeWholeFile(folder.path() / "rec-01.json", reportOf({"rec-01"}));
        writeWholeFile(folder.path() / "host7.json", c.text);
        const fs::path page = folder.path() / "site.html";
        const fs::path json = folder.path() / "site.json";
        const rkCliResult result =
            runCli({"merge", (folder.path() / "rec-01.json").string(), (folder.path() / "host7.json").string(),
                    "--report", page.string(), "--json", json.string()});
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_EQ(result.err, "korvel-stt: " + (folder.path() / "host7.json").string() + ": " + c.line + "\n");
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(fs::exists(page));
        EXPECT_FALSE(fs::exists(json));
    }

    rkTestFolder folder;
    writeWholeFile(folder.path() / "rec-01.json", reportOf({"rec-01"}));
    const fs::path hosts = folder.path() / "hosts.txt";
    writeWholeFile(hosts, "rec-01\n" + std::string(5000, 'x') + "\n");
    const fs::path page = folder.path() / "site.html";
    const rkCliResult result = runCli(
        {"merge", (folder.path() / "rec-01.json").string(), "--expect", hosts.string(), "--report", page.string()});
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_EQ(result.err, "korvel-stt: --expect: " + hosts.string() +
                              ": line 2: a name of more than 1024 bytes, longer than any host's\n");
    EXPECT_FALSE(fs::exists(page));
}
