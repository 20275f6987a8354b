/*
 * Merges the reports of many hosts into one site verdict and writes it as an HTML page or as JSON.
 * The constructor does the judging: it lists the hosts, chooses which run counts for a host, sets
 * the other reports aside and turns the counted ones into drive rows. Hosts hold indexes into
 * reports_, so that order must not change afterwards. The counts, the outcome, the page and the
 * JSON are all worked out from hosts_, reports_ and setAside_. Two static parsers turn text into
 * the host list and the reasons for hosts without a test, and throw on bad lines.
 */
#include "reports/rkSiteReport.h"

#include <algorithm>

#include "drives/rkTestModeNames.h"
#include "reports/rkRecordingReport.h"
#include "reports/rkReportChart.h"
#include "reports/rkReportDriveJson.h"
#include "reports/rkReportHtml.h"
#include "reports/rkReportMarkup.h"
#include "reports/rkReportOrigin.h"
#include "reports/rkReportVerdict.h"

using rkReportDriveJson::withPath;
using rkReportMarkup::badge;
using rkReportMarkup::driveName;
using rkReportMarkup::escaped;
using rkReportMarkup::fixed;

namespace {

std::string mbps(double value)
{
    return fixed(value, 3) + " MB/s";
}

std::string plural(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Joins reasons with "; ", so a drive failing in two ways keeps both. An empty reason adds nothing
// and leaves no stray separator.
void addReason(std::string& reasons, const std::string& reason)
{
    if (reason.empty()) return;
    reasons += (reasons.empty() ? "" : "; ") + reason;
}

// Null both for a drive the plan does not hold and for one whose retention was not asked about, so
// callers need a single check. The pointer leads into the record and must not outlive it.
const rkRetentionFigures* retentionOf(const rkRunRecord& record, const std::string& drive)
{
    const rkRunRecord::PlannedDrive* planned = record.plannedDrive(drive);
    return planned && planned->retention.asked() ? &planned->retention : nullptr;
}

// A drive short of its days is not OK, whatever its rates.
void judgeRetention(const rkRunRecord& record, rkSiteReport::Drive& drive)
{
    const rkRetentionFigures* retention = retentionOf(record, drive.drive);
    if (!retention) return;
    // The retention text joins the figures whether or not it passed; it becomes a reason as well
    // when the drive falls short.
    drive.figures += "; " + retention->verdict();
    if (retention->ok) return;
    drive.ok = false;
    addReason(drive.reason, retention->verdict());
}

std::string testName(const rkReadReport& read)
{
    if (read.recording) return "Recording";
    return rkTestModeNames::name(read.record.mode());
}

// Makes the table rows of one report, from the judged throughput rows and the recorded drives, or
// from the plan when there are neither. The result is never empty, so a report that counts always
// shows in the table.
std::vector<rkSiteReport::Drive> drivesOf(const rkReadReport& read)
{
    const rkRunRecord& record = read.record;
    std::vector<rkSiteReport::Drive> drives;
    for (const auto& row : record.judged()) {
        // The row starts as OK and each measured direction can only lower it. With write passing
        // and read failing for reason "x", ok ends false and the reason is "read: x". A direction
        // that was not measured adds neither figures nor a reason.
        rkSiteReport::Drive drive{row.drive, testName(read), row.expectedMBps, "", true, ""};
        for (const auto& [name, d] : {std::pair{"write", &row.write}, std::pair{"read", &row.read}}) {
            if (!d->measured) continue;
            drive.figures += (drive.figures.empty() ? "" : "; ") + std::string(name) + " average " +
                             mbps(d->averageMBps) + ", sustained " + mbps(d->sustainedMBps);
            drive.ok = drive.ok && d->ok;
            if (!d->ok) addReason(drive.reason, std::string(name) + ": " + d->reason);
        }
        judgeRetention(record, drive);
        drives.push_back(drive);
    }
    for (const auto& d : read.recorded) {
        // A recorded drive brings its own judgement and reason; playback and retention can then
        // turn it to a problem, but never back to OK.
        rkSiteReport::Drive drive{d.drive, testName(read), d.expectedMBps, "", d.ok, d.reason};
        drive.figures = std::to_string(d.framesDropped) + " of " + std::to_string(d.framesDue) +
                        " frames dropped; lateness p99 " + fixed(d.latenessP99Ms, 3) + " ms, max " +
                        fixed(d.latenessMaxMs, 3) + " ms";
        // The playback results are looked at only when the settings asked for playback; otherwise
        // they must not affect the judgement.
        if (read.settings.playback > 0) {
            drive.figures += "; playback " + std::to_string(d.playback.framesLate) + " of " +
                             std::to_string(d.playback.framesDue) + " frames late";
            drive.ok = drive.ok && d.playback.ok;
            if (!d.playback.ok) addReason(drive.reason, "playback: " + d.playback.reason);
        }
        judgeRetention(record, drive);
        drives.push_back(drive);
    }
    if (!drives.empty()) {
        // Figures so far: neither a pass nor a problem found.
        if (record.outcome().cutShort())
            for (rkSiteReport::Drive& drive : drives) {
                // The reason is replaced, not added to, because judgements on partial figures do
                // not stand. Since ok is false here too, code that reads a row must test completed
                // first, or a stopped run would look like a failed one. The figures themselves
                // stay in the row.
                drive.ok = false;
                drive.completed = false;
                drive.reason = "not completed: " + rkRunOutcome::stoppedAfter(record.secondsRun(), record.seconds());
            }
        return drives;
    }
    // No timed phase: every drive of the plan is one the site cannot count on.
    const rkRunRecord::ValidationFailure& failure = record.validationFailure();
    // A run stopped early is "not completed"; one that ended without a timed phase is "not
    // measured" and still counts as completed, so its drives are counted as problems.
    const bool stopped = record.outcome().cutShort();
    const std::string why = stopped ? "not completed: stopped before the timed phase"
                                    : "not measured: " + (record.result().empty() ? record.status() : record.result());
    for (const auto& planned : record.plan()) {
        if (planned.ignored) continue;
        // The validation failure belongs to the one drive it names. The other drives of the plan
        // get the reason of the whole run, since they were not measured either.
        const bool failedHere = !failure.reason.empty() && failure.drive == planned.drive;
        // The last two values are measured and completed. With measured false, the page shows
        // dashes for the need, though the planned rate is still stored and goes into the JSON.
        drives.push_back({planned.drive, testName(read), planned.expectedMBps, "--", false,
                          failedHere ? "validation failed: " + failure.reason : why, false, !stopped});
    }
    // A plan with no drive left still gives one row without a name, so the host's reason is not
    // lost; the page shows the empty name as dashes.
    if (drives.empty()) drives.push_back({"", testName(read), 0.0, "--", false, why, false, !stopped});
    return drives;
}

const char* okClass(bool ok)
{
    return ok ? "ok" : "problem";
}

const char* driveClass(const rkSiteReport::Drive& drive)
{
    return drive.completed ? okClass(drive.ok) : "not-completed";
}

std::string driveVerdict(const rkSiteReport::Drive& drive)
{
    if (!drive.completed) return "not completed";
    return drive.ok ? "OK" : "Problem";
}

// Returns text ready for HTML, already escaped, so callers must not escape it again.
std::string hostName(const std::string& name)
{
    return name.empty() ? "unknown" : escaped(name);
}

// A path may break after each separator on a narrow page, never inside a name. Only for text
// without markup.
std::string breakablePath(const std::string& html)
{
    // Going byte by byte is enough: neither separator can occur inside a multi-byte UTF-8
    // character. "/mnt/raid" gets a break after each of its two slashes. Markup must stay out
    // because the slash of a closing tag would get a break in the middle of the tag.
    std::string out;
    for (const char c : html) {
        out += c;
        if (c == '/' || c == '\\') out += "<wbr/>";
    }
    return out;
}

// The drive's name as the reports show it, breakable at its separators.
std::string breakableDriveName(const std::string& drive)
{
    std::string html = driveName(drive);
    const std::string plain = escaped(drive);
    // The name is expected right after the first tag. Without any tag, find gives npos, and adding
    // 1 wraps to 0, so the comparison starts at the beginning. If the escaped name is not found at
    // that place, the text is left as driveName made it.
    const std::size_t at = html.find('>') + 1;
    if (html.compare(at, plain.size(), plain) == 0) html.replace(at, plain.size(), breakablePath(plain));
    return html;
}

std::string runText(const rkSiteReport::Host& host)
{
    if (host.runId.empty()) return "--";
    return escaped(host.runId) + (host.earlierRun ? " (earlier run)" : "");
}

// Tests the states in the same order as Host::verdict, so the badge on the page and the verdict in
// the JSON agree; change them together.
std::string hostBadge(const rkSiteReport::Host& host)
{
    if (!host.tested) return badge("neutral", "Not tested");
    if (!host.completed) return badge("neutral", "Not completed");
    return badge(okClass(host.ok()), host.ok() ? "OK" : "Problem");
}

// Draws one chart for each measured direction of a judged drive, so up to two, and one lateness
// chart for each recorded drive. All of them get the report's full seconds() as their length, even
// when the run was cut short, and a note takes their place when there is nothing to draw.
std::string chartsOf(const rkReadReport& read)
{
    const rkRunRecord& record = read.record;
    std::string html;
    for (const auto& row : record.judged()) {
        for (const auto& [title, write] : {std::pair{"Write", true}, std::pair{"Read", false}}) {
            if (!(write ? row.write.measured : row.read.measured)) continue;
            std::vector<rkReportChart::Point> points;
            for (const auto& sample : record.samplesOf(row.drive)) {
                const rkThroughputRun::Direction& d = write ? sample.write : sample.read;
                points.push_back({sample.second, d.currentMBps, d.averageMBps});
            }
            html += "<figure class=\"drive\">\n<figcaption>" + std::string(title) + " rate of " +
                    breakableDriveName(row.drive) + "</figcaption>\n" +
                    rkReportChart::svg(points, row.expectedMBps, record.seconds(),
                                       std::string(title) + " rate of " + row.drive) +
                    "\n</figure>\n";
        }
    }
    for (const auto& d : read.recorded)
        html += "<figure class=\"drive\">\n<figcaption>Worst lateness per second on " + breakableDriveName(d.drive) +
                "</figcaption>\n" +
                rkRecordingReport::latenessChart(d, read.settings.bufferMs, record.seconds(),
                                                 "Worst lateness per second on " + d.drive) +
                "\n</figure>\n";
    if (html.empty()) html = "<p class=\"note\">No chart: the timed phase did not run.</p>\n";
    return html;
}

std::vector<std::string> reasonTexts(const rkRunVerdict& verdict)
{
    std::vector<std::string> texts;
    for (const rkRunVerdict::Reason& reason : verdict.reasons()) texts.push_back(reason.text);
    return texts;
}

// A run's reasons under its verdict, one to a line.
std::string reasonList(const rkRunVerdict& verdict)
{
    std::string html;
    for (const std::string& text : reasonTexts(verdict))
        html += "<br/><span class=\"reason\">" + escaped(text) + "</span>";
    return html;
}

}  // namespace

// An untested host is answered first, because its other fields still hold their starting values.
// One report cut short makes the whole host "not completed", even if another of its reports ran to
// the end and found a problem.
std::string rkSiteReport::Host::verdict() const
{
    if (!tested) return "not tested";
    if (!completed) return "not completed";
    return ok() ? "OK" : "Problem";
}

// Takes the reports by value because the counted ones are moved into reports_. Hosts are entered
// first from the expected list, then from the status list, then as reports name new ones, and the
// page keeps that order. Two passes over the reports follow: the first finds the best run each
// host has, the second needs that answer to count a report or set it aside. Reasons for untested
// hosts come last, once it is known which hosts have a counted report.
rkSiteReport::rkSiteReport(std::vector<std::pair<std::string, rkReadReport>> reports,
                           const std::vector<std::string>& expected, const Runs& runs)
{
    const auto findHost = [this](const std::string& name) {
        return std::find_if(hosts_.begin(), hosts_.end(), [&](const Host& h) { return h.name == name; });
    };
    // Adds a host only if its name is new, so a name listed twice gives one host. The tested flag
    // applies to a new host alone: passing false never takes the mark from a host already tested,
    // and passing true does not set it on a known one, which is why the caller sets it again.
    const auto addHost = [&](const std::string& name, bool tested) {
        auto host = findHost(name);
        if (host == hosts_.end()) {
            Host added;
            added.name = name;
            added.tested = tested;
            host = hosts_.insert(hosts_.end(), std::move(added));
        }
        return host;
    };
    for (const std::string& name : expected) addHost(name, false);
    for (const auto& [name, reason] : runs.status) addHost(name, false);

    // Where runs are named, a host counts the reports of the first-named run it has: a host tested
    // again stands on its new run, never on the run that failed it.
    const auto rankOf = [&runs](const std::string& id) {
        // The rank is the run's place in runs.ids, lower being preferred, and ids.size() means
        // that the run is not named there. With ids B, A, a report of B ranks 0, of A 1 and of C
        // 2. With no ids at all, every report ranks 0 and so every report counts.
        if (runs.ids.empty()) return std::size_t{0};
        return static_cast<std::size_t>(std::find(runs.ids.begin(), runs.ids.end(), id) - runs.ids.begin());
    };
    std::map<std::string, std::size_t> bestRank;
    for (const auto& [file, read] : reports) {
        const std::size_t rank = rankOf(read.record.stamp().runId);
        // Reports of runs not named give their host no best rank. The second test matters when no
        // ids are given: then rank and size are both 0, and without it every report would be
        // skipped.
        if (rank == runs.ids.size() && !runs.ids.empty()) continue;
        auto [at, added] = bestRank.emplace(read.record.stamp().hostName, rank);
        // Keeps the lowest rank seen. With ids "new", "old", a host with reports of both gets 0
        // and its old one is set aside later; a host with only "old" gets 1 and stands on that
        // run.
        if (!added) at->second = std::min(at->second, rank);
    }

    for (auto& [file, read] : reports) {
        // A reference into read, which is moved away further down for a counted report. After that
        // move, the stamp must be read through the report's own record, as the lines below do.
        const rkRunRecord::Stamp& stamp = read.record.stamp();
        const std::size_t rank = rankOf(stamp.runId);
        const auto best = bestRank.find(stamp.hostName);
        if (best == bestRank.end() || rank != best->second) {
            const std::string run = stamp.runId.empty() ? "that names no run" : "of run " + stamp.runId;
            // Indexing runs.ids is in range here. A best rank equal to the size was never stored,
            // and with no ids all ranks are 0, so no report gets into this branch.
            setAside_.push_back({file, stamp.hostName, stamp.runId, stamp.startedAt,
                                 best == bestRank.end() ? run + ", not of the runs merged"
                                                        : run + ", superseded by run " + runs.ids[best->second]});
            // A host that sent only reports of other runs is a host of the site this run did not test.
            addHost(stamp.hostName, false);
            continue;
        }
        Report report{file, std::move(read), {}, true, {}};
        // Rows and verdict are made from the stored report, after the move, and must not be taken
        // from read any more.
        report.drives = drivesOf(report.report);
        report.completed = !report.report.record.outcome().cutShort();
        report.verdict = rkRunVerdict::of(report.report.record, report.report.recorded);
        const auto host = addHost(report.report.record.stamp().hostName, true);
        host->tested = true;
        host->runId = report.report.record.stamp().runId;
        // When runs are named, all counted reports of a host have the same rank, so they agree on
        // the run and on this flag. Without named runs the rank is 0 and the flag stays false.
        host->earlierRun = rank > 0;
        host->completed = host->completed && report.completed;
        // The size before the push_back at the end of the loop is the index this report will get.
        // Nothing may be added to reports_ in between.
        host->reports.push_back(reports_.size());
        // Rows of a run cut short are left out, since their ok is false merely because the run did
        // not finish.
        host->drivesWithProblem += static_cast<std::size_t>(std::count_if(
            report.drives.begin(), report.drives.end(), [](const Drive& d) { return d.completed && !d.ok; }));
        // This follows the verdict of the run, not the drive rows, so a host can have a problem
        // while none of its drives is counted with one. A run cut short does not set it.
        host->problem = host->problem || (report.completed && !report.verdict.ok());
        // Two runs on a drive short of its days say so once.
        for (const rkRunVerdict::Reason& reason : report.verdict.reasons())
            if (std::find(host->reasons.begin(), host->reasons.end(), reason.text) == host->reasons.end())
                host->reasons.push_back(reason.text);
        reports_.push_back(std::move(report));
    }

    // A reason given in the status list comes first, as it says most directly what happened. Next
    // comes a report that was set aside, giving for example "only a report of run A, not of the
    // runs merged". Failing both, the host simply sent nothing.
    for (Host& host : hosts_) {
        if (host.tested) continue;
        const auto status = runs.status.find(host.name);
        if (status != runs.status.end()) {
            host.notTestedReason = status->second;
            continue;
        }
        const auto stale =
            std::find_if(setAside_.begin(), setAside_.end(), [&](const SetAside& s) { return s.host == host.name; });
        host.notTestedReason = stale != setAside_.end() ? "only a report " + stale->why
                                                        : "no report from this host, which the hosts file lists";
    }
}

// Reads one host name per line. Text from a # on is dropped and blanks at both ends are trimmed,
// so "  node1 # rack 2" gives "node1"; blanks inside a name stay. Repeated names are kept here and
// become one host in the constructor. Throws rkReportReader::Error with the line's number, counted
// from 1, for a name too long or too many names.
std::vector<std::string> rkSiteReport::expectedHosts(const std::string& text)
{
    std::vector<std::string> hosts;
    std::size_t at = 0;
    for (std::size_t number = 1; at <= text.size(); ++number) {
        // A last line without a newline ends at the text's size, and moving on to end + 1 then
        // passes the size and stops the loop. A text that ends in a newline gives one more empty
        // line, which is skipped.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        line = line.substr(0, line.find('#'));
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos) {
            const std::size_t last = line.find_last_not_of(" \t\r");
            if (last - first + 1 > rkReportReader::kMaxHostNameBytes)
                throw rkReportReader::Error("line " + std::to_string(number) + ": a name of more than " +
                                            std::to_string(rkReportReader::kMaxHostNameBytes) +
                                            " bytes, longer than any host's");
            // Tested before the name is added, so exactly kMaxHosts names are accepted and the
            // next one throws.
            if (hosts.size() == kMaxHosts)
                throw rkReportReader::Error("line " + std::to_string(number) + ": more than " +
                                            std::to_string(kMaxHosts) + " hosts, more than a site has");
            hosts.push_back(line.substr(first, last - first + 1));
        }
        at = end + 1;
    }
    return hosts;
}

// Reads lines of a host name, a tab and a reason. Unlike the hosts list there are no # comments
// and names are not trimmed, so a name must match the host's exactly. A later line for the same
// name replaces the earlier reason.
std::map<std::string, std::string> rkSiteReport::hostStatus(const std::string& text)
{
    std::map<std::string, std::string> status;
    std::size_t at = 0;
    for (std::size_t number = 1; at <= text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        // Moved on before the checks, because the continue for a blank line would otherwise read
        // the same line for ever.
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        // The first tab divides the line; further tabs belong to the reason. An empty reason is
        // accepted, an empty name is not.
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) throw rkReportReader::Error(where + "no host name and tab");
        if (tab > rkReportReader::kMaxHostNameBytes)
            throw rkReportReader::Error(where + "a name longer than any host's");
        // The tab lies inside the line, so the subtraction cannot go below zero.
        if (line.size() - tab - 1 > kMaxStatusBytes)
            throw rkReportReader::Error(where + "a reason of more than " + std::to_string(kMaxStatusBytes) + " bytes");
        if (status.size() == kMaxHosts)
            throw rkReportReader::Error(where + "more than " + std::to_string(kMaxHosts) + " hosts");
        status[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return status;
}

// Also counts a host that did not complete, if one of its finished reports found a problem. Such a
// host is in hostsNotCompleted() too, so the counts can overlap.
std::size_t rkSiteReport::hostsWithProblem() const
{
    return static_cast<std::size_t>(
        std::count_if(hosts_.begin(), hosts_.end(), [](const Host& h) { return h.problem; }));
}

std::size_t rkSiteReport::drivesWithProblem() const
{
    std::size_t count = 0;
    for (const Host& host : hosts_) count += host.drivesWithProblem;
    return count;
}

std::size_t rkSiteReport::hostsNotTested() const
{
    return static_cast<std::size_t>(
        std::count_if(hosts_.begin(), hosts_.end(), [](const Host& h) { return !h.tested; }));
}

std::size_t rkSiteReport::hostsNotCompleted() const
{
    return static_cast<std::size_t>(
        std::count_if(hosts_.begin(), hosts_.end(), [](const Host& h) { return h.tested && !h.completed; }));
}

// The first case that fits wins: a site with one host untested and another failing gives
// hostMissing, while verdict() names both. A site without hosts is never ready.
rkSiteReport::Outcome rkSiteReport::outcome() const
{
    // A site with a host not tested, or not to the end, is not known to be ready, whatever the
    // others found.
    if (hostsNotTested() > 0 || hosts_.empty()) return Outcome::hostMissing;
    if (hostsNotCompleted() > 0) return Outcome::incomplete;
    return hostsWithProblem() > 0 ? Outcome::problem : Outcome::ready;
}

// Lists every kind of trouble, as in "1 host, 2 drives with a problem; 1 host not tested". "Site
// ready" comes out exactly when outcome() is ready; a new kind of trouble has to be added to both
// to keep it so.
std::string rkSiteReport::verdict() const
{
    std::string text;
    if (hostsWithProblem() > 0)
        text = plural(hostsWithProblem(), "host", "hosts") + ", " + plural(drivesWithProblem(), "drive", "drives") +
               " with a problem";
    if (hostsNotTested() > 0)
        text += (text.empty() ? "" : "; ") + plural(hostsNotTested(), "host", "hosts") + " not tested";
    if (hostsNotCompleted() > 0)
        text += (text.empty() ? "" : "; ") + plural(hostsNotCompleted(), "host", "hosts") + " not completed";
    if (hosts_.empty()) return "no host tested";
    return text.empty() ? "Site ready" : text;
}

std::string rkSiteReport::page() const
{
    // Anything short of ready gets the problem colour, even a site whose single flaw is an
    // untested host, though that host's own badge is neutral.
    const char* const verdictClass = outcome() == Outcome::ready ? "ok" : "problem";
    // The site's style rules come after the shared ones, so at equal weight they win. Tags without
    // content are closed, as the XHTML namespace asks.
    std::string html =
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n<meta "
        "charset=\"utf-8\"/>\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>Site "
        "report: " +
        escaped(verdict()) + "</title>\n<style>" + rkReportHtml::style() +
        "table.site { font-size: 9pt; }\ntable.site td.host { font-weight: 600; }\n"
        "table.site td.host, table.site td.test, table.site td.need { white-space: nowrap; }\n"
        "table.site td.drive, section.host figcaption { overflow-wrap: normal; word-break: normal; }\n"
        "section.host { margin-top: 14px; }\n"
        "section.host > h2 { break-after: avoid; page-break-after: avoid; }\n"
        "section.report > table.facts { break-inside: avoid; page-break-inside: avoid; }\n"
        "table.site tr { break-inside: avoid; page-break-inside: avoid; }\n"
        "@media print {\n  section.host figure.drive figcaption { display: block; font-size: 7.5pt; font-weight: 600; "
        "}\n"
        "  section.host { margin-top: 6px; }\n}\n" +
        rkRecordingReport::latenessChartStyle() + "</style>\n</head>\n<body>\n";
    html += "<header>\n<h1>Site Report</h1>\n<p id=\"verdict\" class=\"verdict " + std::string(verdictClass) + "\">" +
            escaped(verdict()) + "</p>\n<table class=\"facts\">\n";
    html += rkReportMarkup::row("Hosts", "hosts", std::to_string(hosts_.size()));
    html += rkReportMarkup::row("Hosts with a problem", "hosts-problem", std::to_string(hostsWithProblem()));
    html += rkReportMarkup::row("Drives with a problem", "drives-problem", std::to_string(drivesWithProblem()));
    html += rkReportMarkup::row("Hosts not tested", "hosts-missing", std::to_string(hostsNotTested()));
    html += rkReportMarkup::row("Hosts not completed", "hosts-not-completed", std::to_string(hostsNotCompleted()));
    html += rkReportMarkup::row("Reports", "reports", std::to_string(reports_.size()));
    html += "</table>\n</header>\n";

    html +=
        "<section class=\"site\">\n<h2>Every host and drive</h2>\n<table class=\"site\">\n<thead><tr><th>Host</th>"
        "<th>Drive</th><th>Run</th><th>Test</th><th>Started</th><th>Need</th><th>Figures</th><th>Result</"
        "th><th>Reason</th></tr>"
        "</thead>\n<tbody>\n";
    // One row per drive and report. An untested host gets a single row of dashes, which must keep
    // the same nine cells as the heading.
    for (const Host& host : hosts_) {
        const std::string hostCell = "<td class=\"host\">" + hostName(host.name) + "</td>";
        if (!host.tested) {
            html += "<tr class=\"not-tested\">" + hostCell +
                    "<td class=\"drive\">--</td><td class=\"run\">--</td><td class=\"test\">--</td><td "
                    "class=\"started\">--</td><td class=\"number need\">--</td><td class=\"figures\">--</td><td "
                    "class=\"result\">" +
                    badge("neutral", "Not tested") + "</td><td class=\"reason\">" + escaped(host.notTestedReason) +
                    "</td></tr>\n";
            continue;
        }
        const std::string runCell = "<td class=\"run\">" + runText(host) + "</td>";
        for (const std::size_t index : host.reports) {
            const Report& report = reports_[index];
            const std::string started = rkReportMarkup::dateText(report.report.record.stamp().startedAt);
            for (const Drive& drive : report.drives)
                html += "<tr class=\"" + std::string(driveClass(drive)) + "\">" + hostCell + "<td class=\"drive\">" +
                        (drive.drive.empty() ? "--" : breakableDriveName(drive.drive)) + "</td>" + runCell +
                        "<td class=\"test\">" + escaped(drive.test) + "</td><td class=\"started\">" + started +
                        "</td><td class=\"number need\">" + (drive.measured ? mbps(drive.expectedMBps) : "--") +
                        "</td><td class=\"figures\">" + escaped(drive.figures) + "</td><td class=\"result\">" +
                        (drive.completed ? badge(okClass(drive.ok), drive.ok ? "OK" : "Problem")
                                         : badge("neutral", "Not completed")) +
                        "</td><td class=\"reason\">" + escaped(drive.reason) + "</td></tr>\n";
        }
    }
    html += "</tbody>\n</table>\n</section>\n";

    int number = 0;
    for (const Host& host : hosts_) {
        // Ids count the hosts in table order from 1, untested ones included, so the third host is
        // "host-3" whatever its name holds.
        html += "<section class=\"host\" id=\"host-" + std::to_string(++number) + "\">\n<h2>Host " +
                hostName(host.name) + " " + hostBadge(host) + "</h2>\n";
        if (!host.tested) {
            // This path closes its own section, because the continue skips the closing tag at the
            // end of the loop.
            html += "<p class=\"note\">Not tested: " + escaped(host.notTestedReason) + ".</p>\n</section>\n";
            continue;
        }
        // The host's whole verdict: every reason of its runs, retention and fill among them.
        if (!host.reasons.empty()) {
            html += "<ul class=\"reasons\">\n";
            // Escaping has to come first: done after the breaks were put in, it would turn them
            // into visible text.
            for (const std::string& reason : host.reasons)
                html += "<li class=\"reason\">" + breakablePath(escaped(reason)) + "</li>\n";
            html += "</ul>\n";
        }
        for (const std::size_t index : host.reports) {
            const Report& report = reports_[index];
            const rkRunRecord& record = report.report.record;
            html += "<section class=\"report\">\n<h3>" + escaped(testName(report.report)) + " test, " +
                    std::to_string(record.seconds()) + " s" +
                    (record.stamp().runId.empty() ? std::string() : ", run " + escaped(record.stamp().runId)) +
                    "</h3>\n<table class=\"facts\">\n";
            html +=
                rkReportMarkup::row("Started", "started", escaped(rkReportOrigin::isoTime(record.stamp().startedAt)));
            html += rkReportMarkup::row("Tool", "tool",
                                        "Korvel Storage Throughput Test " + escaped(record.stamp().version));
            html += rkReportMarkup::row("Verdict", "verdict",
                                        badge(rkReportVerdict::bannerClass(report.verdict), report.verdict.text()) +
                                            reasonList(report.verdict));
            // The page falls back to the status when there is no result; the JSON gives the result
            // as it is, even when empty.
            html += rkReportMarkup::row("Result", "result",
                                        escaped(record.result().empty() ? record.status() : record.result()));
            html += "</table>\n" + chartsOf(report.report) + "</section>\n";
        }
        html += "</section>\n";
    }
    if (!setAside_.empty()) {
        html +=
            "<section class=\"set-aside\">\n<h2>Reports not counted</h2>\n<table class=\"aside\">\n<thead><tr>"
            "<th>Host</th><th>Started</th><th>Why</th></tr></thead>\n<tbody>\n";
        for (const SetAside& aside : setAside_)
            html += "<tr><td class=\"host\">" + hostName(aside.host) + "</td><td class=\"started\">" +
                    rkReportMarkup::dateText(aside.startedAt) + "</td><td class=\"reason\">" + escaped(aside.why) +
                    "</td></tr>\n";
        html += "</tbody>\n</table>\n</section>\n";
    }
    html += "<footer>Made by Korvel Storage Throughput Test from " + plural(reports_.size(), "report", "reports") +
            ". A site is ready when every host expected reported and every drive is OK.</footer>\n";
    return html + "</body>\n</html>\n";
}

// Gives the same judgement as the page, from the same members. Keys that have nothing to say are
// left out, so readers must expect notTestedReason, runId, earlierRun and a drive's reason to be
// missing.
std::string rkSiteReport::json() const
{
    nlohmann::json site;
    site["schemaVersion"] = rkReportOrigin::kSchemaVersion;
    site["kind"] = "site";
    site["verdict"] = verdict();
    site["ready"] = outcome() == Outcome::ready;
    site["hostsWithProblem"] = hostsWithProblem();
    site["drivesWithProblem"] = drivesWithProblem();
    site["hostsNotTested"] = hostsNotTested();
    site["hostsNotCompleted"] = hostsNotCompleted();
    site["hosts"] = nlohmann::json::array();
    for (const Host& host : hosts_) {
        nlohmann::json entry = {{"host", host.name},
                                {"verdict", host.verdict()},
                                {"reasons", host.reasons},
                                {"reports", nlohmann::json::array()}};
        if (!host.tested) entry["notTestedReason"] = host.notTestedReason;
        // Without a run id there is no run to call earlier, so the two keys appear together or not
        // at all.
        if (!host.runId.empty()) {
            entry["runId"] = host.runId;
            entry["earlierRun"] = host.earlierRun;
        }
        for (const std::size_t index : host.reports) {
            const Report& report = reports_[index];
            const rkRunRecord& record = report.report.record;
            nlohmann::json drives = nlohmann::json::array();
            for (const Drive& drive : report.drives) {
                nlohmann::json d = withPath(drive.drive, {{"test", drive.test},
                                                          {"expectedMBps", drive.expectedMBps},
                                                          {"figures", drive.figures},
                                                          {"verdict", driveVerdict(drive)}});
                if (!drive.reason.empty()) d["reason"] = drive.reason;
                drives.push_back(d);
            }
            entry["reports"].push_back(
                {{"file", report.file},
                 {"mode", report.report.recording ? "record" : rkTestModeNames::key(record.mode())},
                 {"startedAt", rkReportOrigin::isoTime(record.stamp().startedAt)},
                 {"outcome", record.outcome().field()},
                 {"result", record.result()},
                 {"verdict", report.verdict.text()},
                 {"reasons", reasonTexts(report.verdict)},
                 {"drives", drives}});
            // Added to the entry just pushed, so it must directly follow the push_back.
            if (!record.stamp().runId.empty()) entry["reports"].back()["runId"] = record.stamp().runId;
        }
        site["hosts"].push_back(entry);
    }
    site["setAside"] = nlohmann::json::array();
    for (const SetAside& aside : setAside_) {
        nlohmann::json entry = {{"file", aside.file},
                                {"host", aside.host},
                                {"startedAt", rkReportOrigin::isoTime(aside.startedAt)},
                                {"why", aside.why}};
        if (!aside.runId.empty()) entry["runId"] = aside.runId;
        site["setAside"].push_back(entry);
    }
    // Host names, file names and reasons may hold bytes that are not UTF-8. The library's default
    // would throw on them; replace writes a replacement character instead, so one odd name cannot
    // cost the whole report.
    return site.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}
