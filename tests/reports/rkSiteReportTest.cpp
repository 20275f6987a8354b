/*
 * Checks how rkSiteReport merges the reports of many hosts into one verdict, outcome, JSON text
 * and HTML page, and how it parses the list of expected hosts and the reasons for hosts not
 * tested. Two helpers fill an rkSamplePlan, render it as JSON and read that back through
 * rkReportReader::read, so the merge gets what the reader yields rather than hand-built structs.
 * Those pairs of path and report are moved into the rkSiteReport constructor with the expected
 * hosts and, where runs matter, the runs merged and the reasons per host. The tests share no
 * state: each builds its own sites, and the larger ones check the same facts in the object, the
 * JSON and the page.
 */
#include "reports/rkSiteReport.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "support/rkHtmlPage.h"
#include "support/rkSampleReports.h"

namespace {

// stoppedAfter as rkSamplePlan has it: negative for a test that ran to its end.
std::pair<std::string, rkReadReport> throughputOf(const std::string& host, std::set<std::string> problems = {},
                                                  int stoppedAfter = -1)
{
    rkSamplePlan plan;
    plan.host = host;
    plan.drives = {"/mnt/video1/", "/mnt/video2/"};
    plan.problems = std::move(problems);
    plan.stoppedAfter = stoppedAfter;
    return {host + ".json", rkReportReader::read(rkSampleThroughputJson(plan))};
}

}  // namespace

TEST(rkSiteReport, TheHostsFileListsOneNameALine)
{
    // One input covers the whole syntax: a comment filling a line, an empty line, a name with
    // spaces and a comment around it, a Windows line end, and a last line without a newline. None
    // of these may leak into a name, or the host would match no report and count as not tested.
    EXPECT_EQ(rkSiteReport::expectedHosts("rec-01\n# the second floor\n\n  rec-02  # spare\r\nrec-03"),
              (std::vector<std::string>{"rec-01", "rec-02", "rec-03"}));
    EXPECT_TRUE(rkSiteReport::expectedHosts("").empty());
    // Comments and white space alone give an empty list, not an error and not a host with an empty
    // name.
    EXPECT_TRUE(rkSiteReport::expectedHosts("# none yet\n \t\n").empty());
}

// A hosts file of names no host has, or of more hosts than a site has, would make a page of
// gigabytes (a row for each) and a merge without end: refused naming the line.
TEST(rkSiteReport, AHostsFileNoSiteHasIsRefusedNamingTheLine)
{
    std::string many;
    // Builds h0 to h9999, one name a line, so the list is exactly at the limit. The next check
    // proves that the limit itself is still accepted, and the refused cases below reuse the text
    // to go one over.
    for (std::size_t i = 0; i < rkSiteReport::kMaxHosts; ++i) many += "h" + std::to_string(i) + "\n";
    EXPECT_EQ(rkSiteReport::expectedHosts(many).size(), rkSiteReport::kMaxHosts);
    // Exactly as long as a name may be. The leading space and trailing comment put around it below
    // must not count towards the length.
    const std::string longest(rkReportReader::kMaxHostNameBytes, 'a');
    EXPECT_EQ(rkSiteReport::expectedHosts("rec-01\n " + longest + " # the longest\n"),
              (std::vector<std::string>{"rec-01", longest}));
    const struct {
        std::string text;
        std::string line;
    } refused[] = {
        {"rec-01\n# a name of the wrong file\n" + longest + "a\n",
         "line 3: a name of more than 1024 bytes, longer than any host's"},
        {many + "\n# one more\nrec-01\n", "line 10003: more than 10000 hosts, more than a site has"},
    };
    for (const auto& r : refused) {
        try {
            rkSiteReport::expectedHosts(r.text);
            // Reached only if nothing was thrown. ADD_FAILURE is not fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << "read: " << r.line;
        } catch (const rkReportReader::Error& e) {
            EXPECT_EQ(std::string(e.what()), r.line);
        }
    }
}

TEST(rkSiteReport, TheVerdictCountsHostsAndDrivesWithAProblemAndHostsNotTested)
{
    // The verdict joins its parts in a fixed order: problems, then hosts not tested, then hosts
    // not completed. The outcome is a single value, so it has to rank them: a missing host
    // outranks both a problem and a stopped test. In the last case rec-1 has a bad drive, rec-2
    // stopped after 4 seconds and rec-9 sent nothing, which gives all three parts but the outcome
    // hostMissing.
    const struct {
        const char* name;
        // The length of this list sets how many hosts report; an empty set is a host whose drives
        // are all fine.
        std::vector<std::set<std::string>> problems;  // per reporting host rec-1, rec-2, ...
        // Left empty, no host can be missing. Hosts that report without being listed here still
        // count, as rec-1 does in the last case.
        std::vector<std::string> expected;
        const char* verdict;
        rkSiteReport::Outcome outcome;
        // Reporting hosts (by index) whose test was stopped, and after how many seconds.
        std::map<std::size_t, int> stopped = {};
    } cases[] = {
        {"every drive OK", {{}, {}}, {}, "Site ready", rkSiteReport::Outcome::ready},
        {"every host expected reported", {{}, {}}, {"rec-2", "rec-1"}, "Site ready", rkSiteReport::Outcome::ready},
        {"one drive short",
         {{}, {"/mnt/video2/"}},
         {},
         "1 host, 1 drive with a problem",
         rkSiteReport::Outcome::problem},
        {"three drives on two hosts",
         {{"/mnt/video1/"}, {}, {"/mnt/video1/", "/mnt/video2/"}},
         {},
         "2 hosts, 3 drives with a problem",
         rkSiteReport::Outcome::problem},
        {"a host missing", {{}}, {"rec-1", "rec-9"}, "1 host not tested", rkSiteReport::Outcome::hostMissing},
        {"a problem and two hosts missing",
         {{"/mnt/video1/"}},
         {"rec-7", "rec-1", "rec-8"},
         "1 host, 1 drive with a problem; 2 hosts not tested",
         rkSiteReport::Outcome::hostMissing},
        {"a host stopped part-way", {{}, {}}, {}, "1 host not completed", rkSiteReport::Outcome::incomplete, {{1, 3}}},
        {"a host stopped before its timed phase",
         {{}, {}},
         {},
         "1 host not completed",
         rkSiteReport::Outcome::incomplete,
         {{0, 0}}},
        {"a stopped host's figures so far are no problem found",
         {{}, {"/mnt/video2/"}},
         {},
         "1 host not completed",
         rkSiteReport::Outcome::incomplete,
         {{1, 3}}},
        {"a problem, a host stopped and one missing",
         {{"/mnt/video1/"}, {}},
         {"rec-9"},
         "1 host, 1 drive with a problem; 1 host not tested; 1 host not completed",
         rkSiteReport::Outcome::hostMissing,
         {{1, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, rkReadReport>> reports;
        for (std::size_t i = 0; i < c.problems.size(); ++i) {
            // An index absent from the map means the test ran to its end, passed on as -1. Zero
            // can't serve for that: it stands for a test stopped before its timed phase.
            const auto stopped = c.stopped.find(i);
            reports.push_back(throughputOf("rec-" + std::to_string(i + 1), c.problems[i],
                                           stopped == c.stopped.end() ? -1 : stopped->second));
        }
        const rkSiteReport site(std::move(reports), c.expected);
        EXPECT_EQ(site.verdict(), c.verdict);
        EXPECT_EQ(site.outcome(), c.outcome);
        // Expected hosts first, in the file's order.
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(site.hosts()[i].name, c.expected[i]);
    }
}

TEST(rkSiteReport, AHostThatNeverReachedItsTimedPhaseHasEveryDriveAsAProblem)
{
    rkSamplePlan plan;
    plan.host = "rec-5";
    plan.drives = {"/mnt/video1/", "/mnt/video2/"};
    plan.validationFailed = true;
    std::vector<std::pair<std::string, rkReadReport>> reports;
    reports.emplace_back("rec-5.json", rkReportReader::read(rkSampleRecordingJson(plan, 0, false)));
    const rkSiteReport site(std::move(reports), {});
    EXPECT_EQ(site.verdict(), "1 host, 2 drives with a problem");
    // A reference into the site's own reports, so the site must outlive it.
    const auto& drives = site.reports().front().drives;
    // Fatal on purpose, since the checks that follow index both drives.
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].reason,
              "validation failed: insufficient storage space: 2100.000 MB available, 2180.000 MB required");
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // test. The second drive's reason quotes the path of the first, whose failed validation kept
    // it from being measured; the text after the path is left open and printed on failure.
    EXPECT_EQ(drives[1].reason.rfind("not measured: Error. Unable to complete the validation: /mnt/video1/", 0), 0u)
        << drives[1].reason;

    const rkHtmlPage page(site.page());
    ASSERT_TRUE(page.wellFormed()) << page.error();
    EXPECT_EQ(page.text("//h:p[@id='verdict']"), "1 host, 2 drives with a problem");
    EXPECT_EQ(page.texts("//h:table[@class='site']//h:td[@class='number need']"),
              (std::vector<std::string>{"--", "--"}))
        << "a drive never measured has no need shown";
    // The section id carries a number and not the host's name: the only host here is rec-5, yet
    // its section is host-1.
    EXPECT_EQ(page.text("//h:section[@id='host-1']//h:p[@class='note']"), "No chart: the timed phase did not run.");
}

// A test stopped part-way proves nothing either way: its host and drives are "not completed",
// with the seconds it ran, in the table, the page and the JSON.
TEST(rkSiteReport, AStoppedTestIsNotCompletedNeitherOKNorAProblem)
{
    std::vector<std::pair<std::string, rkReadReport>> reports;
    // The second drive is given a problem on purpose: the checks below show that a test stopped
    // after 3 of its 5 seconds doesn't let it count as one.
    reports.push_back(throughputOf("rec-1", {"/mnt/video2/"}, 3));
    const rkSiteReport site(std::move(reports), {});
    ASSERT_EQ(site.hosts().size(), 1u);
    EXPECT_FALSE(site.hosts()[0].completed);
    EXPECT_FALSE(site.hosts()[0].ok());
    EXPECT_EQ(site.drivesWithProblem(), 0u);
    for (const auto& drive : site.reports().front().drives) {
        EXPECT_FALSE(drive.completed);
        EXPECT_EQ(drive.reason, "not completed: Stopped after 3 of 5 seconds");
    }

    const nlohmann::json json = nlohmann::json::parse(site.json());
    EXPECT_EQ(json["ready"], false);
    EXPECT_EQ(json["hostsNotCompleted"], 1);
    EXPECT_EQ(json["hosts"][0]["verdict"], "not completed");
    // The report keeps its own word for the outcome, "aborted", while the host and its drives say
    // "not completed". Whoever changes one wording must not expect the other to follow.
    EXPECT_EQ(json["hosts"][0]["reports"][0]["outcome"], "aborted");
    EXPECT_EQ(json["hosts"][0]["reports"][0]["drives"][1]["verdict"], "not completed");

    const rkHtmlPage page(site.page());
    ASSERT_TRUE(page.wellFormed()) << page.error();
    EXPECT_EQ(page.text("//h:p[@id='verdict']"), "1 host not completed");
    EXPECT_EQ(page.texts("//h:table[@class='site']//h:td[@class='result']"),
              (std::vector<std::string>{"Not completed", "Not completed"}));
}

namespace {

// Like throughputOf, but with the run the report belongs to. The id is set in the parsed JSON
// before the reader sees it, so the merge learns the run from the report's content; the path
// repeats it and lies under /controller/, which the last test looks for in the page. An empty id
// leaves the key unset, for a report that names no run.
std::pair<std::string, rkReadReport> ofRun(const std::string& host, const std::string& runId,
                                           std::set<std::string> problems = {})
{
    rkSamplePlan plan;
    plan.host = host;
    plan.drives = {"/mnt/video1/", "/mnt/video2/"};
    plan.problems = std::move(problems);
    nlohmann::json json = nlohmann::json::parse(rkSampleThroughputJson(plan));
    if (!runId.empty()) json["runId"] = runId;
    return {"/controller/results/" + runId + "/hosts/" + host + ".json", rkReportReader::read(json.dump())};
}

}  // namespace

// A report a host kept from an earlier run must never stand for this run: merged with this run's
// id it is set aside, and its host is not tested, with the run it came from as the reason. A host
// tested again stands on its new run; one this run left out stands on the earlier run, marked so.
TEST(rkSiteReport, OnlyTheRunsMergedCountAndAHostStandsOnItsNewestRun)
{
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> reports;  // host, run
        // Newest run first: a host with reports of several listed runs stands on the one listed
        // earliest. Left empty, reports are not filtered by run.
        std::vector<std::string> runs;
        std::map<std::string, std::string> hostRuns;  // host: run it stands on, "" for not tested
        std::map<std::string, std::string> reasons;   // host not tested: its reason
        // Counts reports, not hosts, and includes those of a listed run that a newer one replaces.
        // In the last case run old is merged, yet rec-2's report of it is set aside because rec-2
        // also has one of run new.
        std::size_t setAside;
        const char* verdict;
    } cases[] = {
        {"no run named: every report counts",
         {{"rec-1", "old"}, {"rec-2", ""}},
         {},
         {{"rec-1", "old"}, {"rec-2", ""}},
         {},
         0,
         "Site ready"},
        {"a report left from an earlier run",
         {{"rec-1", "new"}, {"rec-2", "old"}},
         {"new"},
         {{"rec-1", "new"}, {"rec-2", ""}},
         {{"rec-2", "only a report of run old, not of the runs merged"}},
         1,
         "1 host not tested"},
        {"a report naming no run",
         {{"rec-1", "new"}, {"rec-2", ""}},
         {"new"},
         {{"rec-1", "new"}, {"rec-2", ""}},
         {{"rec-2", "only a report that names no run, not of the runs merged"}},
         1,
         "1 host not tested"},
        {"a host tested again stands on the new run",
         {{"rec-1", "old"}, {"rec-2", "old"}, {"rec-2", "new"}},
         {"new", "old"},
         {{"rec-1", "old"}, {"rec-2", "new"}},
         {},
         1,
         "Site ready"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, rkReadReport>> reports;
        for (const auto& [host, run] : c.reports) reports.push_back(ofRun(host, run));
        const rkSiteReport site(std::move(reports), {"rec-1", "rec-2"}, {c.runs, {}});
        EXPECT_EQ(site.verdict(), c.verdict);
        EXPECT_EQ(site.setAside().size(), c.setAside);
        for (const auto& host : site.hosts()) {
            SCOPED_TRACE(host.name);
            // Throws for a host the case doesn't list, so an unexpected host fails the test.
            const std::string run = c.hostRuns.at(host.name);
            // An empty run alone is ambiguous, so the reasons decide. In the first case rec-2 has
            // no run and no reason: it was tested, by a report naming no run. In the third it has
            // no run but a reason: not tested.
            EXPECT_EQ(host.tested, !run.empty() || c.reasons.count(host.name) == 0);
            if (host.tested) {
                EXPECT_EQ(host.runId, run);
                // The empty check comes first because front() needs a non-empty list; with no runs
                // named, no host is on an earlier run. In the last case rec-1 stands on old while
                // the front is new, so it is marked, and rec-2 is not.
                EXPECT_EQ(host.earlierRun, !c.runs.empty() && run != c.runs.front());
                EXPECT_EQ(host.reports.size(), 1u);
            } else {
                EXPECT_EQ(host.notTestedReason, c.reasons.at(host.name));
            }
        }
    }
}

// Nothing merged is nothing proven: a site without a single host is never ready.
TEST(rkSiteReport, ASiteWithoutAHostIsNotReady)
{
    // With no expected hosts either, nothing is missing by name, so the merge has to treat the
    // empty site as a case of its own.
    const rkSiteReport site({}, {}, {});
    EXPECT_EQ(site.verdict(), "no host tested");
    EXPECT_EQ(site.outcome(), rkSiteReport::Outcome::hostMissing);
}

// Why a host has no report is the controller's to tell; the site page and JSON show that reason,
// each host its own, never one line for all.
TEST(rkSiteReport, EachHostNotTestedShowsItsOwnReason)
{
    // Only the tab separates name from reason, so colons and spaces stay in the reason. The line
    // end is stripped and the empty line skipped.
    EXPECT_EQ(rkSiteReport::hostStatus("rec-2\tunreachable: timed out\r\n\nrec-3\trefused its arguments (exit code 2): "
                                       "--fill: 999 is not between 0 and 95\n"),
              (std::map<std::string, std::string>{
                  {"rec-2", "unreachable: timed out"},
                  {"rec-3", "refused its arguments (exit code 2): --fill: 999 is not between 0 and 95"}}));
    // The first has a space where the tab belongs, the second a tab but no name before it; both
    // are refused with the same message.
    for (const char* refused : {"rec-2 unreachable\n", "\tno host\n"}) {
        try {
            rkSiteReport::hostStatus(refused);
            ADD_FAILURE() << "read: " << refused;
        } catch (const rkReportReader::Error& e) {
            EXPECT_EQ(std::string(e.what()), "line 1: no host name and tab");
        }
    }

    std::vector<std::pair<std::string, rkReadReport>> reports;
    reports.push_back(ofRun("rec-1", "new"));
    // This report is of a run not merged, so it is set aside. The status given for rec-3 below
    // then takes the place of the reason about run old that the merge would otherwise show.
    reports.push_back(ofRun("rec-3", "old"));
    // rec-4 is missing from the expected hosts passed below, but a status alone is enough to list
    // it as not tested. With rec-2 and rec-3 that makes the three in the verdict.
    const std::map<std::string, std::string> status = {{"rec-2", "no answer for 95 s (the test's limit on this host)"},
                                                       {"rec-3", "killed (SIGKILL) before writing a report: no output"},
                                                       {"rec-4", "unreachable: Connection refused"}};
    const rkSiteReport site(std::move(reports), {"rec-1", "rec-2", "rec-3"}, {{"new"}, status});
    EXPECT_EQ(site.verdict(), "3 hosts not tested");

    const nlohmann::json json = nlohmann::json::parse(site.json());
    std::map<std::string, std::string> reasons;
    // Only hosts not tested carry this key, and operator[] on a const json object requires the key
    // to exist, so contains has to be asked first.
    for (const auto& host : json["hosts"])
        if (host.contains("notTestedReason")) reasons[host["host"]] = host["notTestedReason"];
    // Comparing whole maps also proves that rec-1, which was tested, has no reason.
    EXPECT_EQ(reasons, status);
    EXPECT_EQ(json["hosts"][0]["runId"], "new");
    ASSERT_EQ(json["setAside"].size(), 1u);
    EXPECT_EQ(json["setAside"][0]["host"], "rec-3");

    const rkHtmlPage page(site.page());
    ASSERT_TRUE(page.wellFormed()) << page.error();
    // Rows follow the expected hosts' order, with rec-4, known only from its status, after them.
    EXPECT_EQ(page.texts("//h:table[@class='site']//h:tr[@class='not-tested']/h:td[@class='reason']"),
              (std::vector<std::string>{status.at("rec-2"), status.at("rec-3"), status.at("rec-4")}));
    EXPECT_EQ(page.text("//h:table[@class='site']//h:tr[1]/h:td[@class='run']"), "new");
    // The page goes to people off the controller: it names runs, never the controller's files.
    EXPECT_EQ(site.page().find("/controller/"), std::string::npos);
}
