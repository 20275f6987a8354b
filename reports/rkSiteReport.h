#pragma once

#include <map>
#include <string>
#include <vector>

#include "reports/rkReportReader.h"
#include "runs/rkRunVerdict.h"

// Many hosts' reports as one site: which hosts were tested, every drive of each with its figures
// and verdict, and the site's own verdict. A site is ready only when every host expected reported
// and every drive of every report is OK.
class rkSiteReport {
public:
    // One drive of one report, as the site's table shows it.
    struct Drive {
        std::string drive;
        // "Write", "Read", "Write and read" or "Recording".
        std::string test;
        double expectedMBps = 0.0;
        // The figures behind the verdict, one line: "write average 12.300 MB/s, sustained 11.800 MB/s".
        std::string figures;
        bool ok = false;
        // Every reason the drive is not OK, joined; empty when it is.
        std::string reason;
        // False for a drive of a test that ended before its timed phase: it has no figures.
        bool measured = true;
        // False for a drive of a test that was stopped: whatever its figures so far, it is not
        // proven, nor is it a problem found.
        bool completed = true;
    };
    struct Report {
        // The file as it was named on the command line.
        std::string file;
        rkReadReport report;
        std::vector<Drive> drives;
        // False for a test that was stopped before or during its timed phase.
        bool completed = true;
        // The run's overall verdict, as its own reports gave it.
        rkRunVerdict verdict;
    };
    struct Host {
        std::string name;
        // Expected but without a report of the runs merged.
        bool tested = true;
        // Every report of the host ran to its end (or failed before its timed phase).
        bool completed = true;
        // Indexes into reports(), in the order the files were given.
        std::vector<std::size_t> reports;
        // Problems found by completed tests.
        std::size_t drivesWithProblem = 0;
        // A completed test of the host whose overall verdict is not OK: a drive's rates or frames,
        // or its health, retention or fill, or a validation that failed.
        bool problem = false;
        // Every reason of its reports' verdicts, in the order of the reports, each most serious
        // first; a reason two reports give is there once.
        std::vector<std::string> reasons;
        // The run its reports come from (empty where they name none), and whether that is an
        // earlier run than the one merged first.
        std::string runId;
        bool earlierRun = false;
        // For a host not tested: why it has no report.
        std::string notTestedReason;
        bool ok() const { return tested && completed && !problem; }
        // "OK", "Problem", "not tested" or "not completed".
        std::string verdict() const;
    };
    // A report left out of the verdict: of a run not merged, or of an earlier run than another
    // report of its host.
    struct SetAside {
        std::string file;
        std::string host;
        std::string runId;
        rkPlatformClock::LocalTime startedAt{};
        std::string why;
    };
    // Which runs count and what the controller saw of the hosts without a report.
    struct Runs {
        // This run first, then earlier runs standing for the hosts this run did not test again;
        // empty: every report counts, whatever run it names.
        std::vector<std::string> ids;
        // Host name to why it has no report (unreachable, killed, refused its arguments, ...).
        std::map<std::string, std::string> status;
    };

    // A site with a host that was not tested, or whose test was stopped, is not fully tested:
    // hostMissing and incomplete say so before any problem found elsewhere.
    enum class Outcome { ready, problem, hostMissing, incomplete };

    // The reports as read, with their file names; the hosts expected (none: whichever reported).
    rkSiteReport(std::vector<std::pair<std::string, rkReadReport>> reports, const std::vector<std::string>& expected,
                 const Runs& runs = {});

    // Far more hosts than a site has; a hosts file of more is no site's.
    static constexpr std::size_t kMaxHosts = 10000;

    // The host names of a hosts file: one a line, '#' to the end of a line a comment, blanks
    // around a name and empty lines ignored. Throws rkReportReader::Error, naming the line, for a
    // name longer than any host's or more than kMaxHosts names.
    static std::vector<std::string> expectedHosts(const std::string& text);
    // The lines of a status file: a host name, a tab and the reason, one a line; empty lines
    // ignored. Throws rkReportReader::Error, naming the line, for a line without a tab, a name
    // longer than any host's, a reason of more than kMaxStatusBytes or more than kMaxHosts lines.
    static constexpr std::size_t kMaxStatusBytes = 4096;
    static std::map<std::string, std::string> hostStatus(const std::string& text);

    const std::vector<Report>& reports() const { return reports_; }
    const std::vector<SetAside>& setAside() const { return setAside_; }
    // Expected hosts first, in the file's order, then the others in the order they reported.
    const std::vector<Host>& hosts() const { return hosts_; }
    Outcome outcome() const;
    std::size_t hostsWithProblem() const;
    std::size_t drivesWithProblem() const;
    std::size_t hostsNotTested() const;
    std::size_t hostsNotCompleted() const;
    // "Site ready", or "2 hosts, 3 drives with a problem", "1 host not tested" and "1 host not
    // completed", each where there are any, joined by "; ".
    std::string verdict() const;

    // The site as one self-contained page: the verdict, the table of every host's drives, then each
    // host's own charts.
    std::string page() const;
    // The site's verdict, hosts and drives as JSON, ending in a newline.
    std::string json() const;

private:
    std::vector<Report> reports_;
    std::vector<Host> hosts_;
    std::vector<SetAside> setAside_;
};
