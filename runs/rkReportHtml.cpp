/*
 * Builds the whole HTML report of one run as a single string, with its style sheet inline. The
 * page goes from the verdict and the facts of the run to the plan table, then to one section per
 * planned drive, which holds a part for each direction that was measured. The run record is only
 * read, and no state is kept between calls. Functions here return finished markup, so text from
 * the record is escaped where it enters the markup and never again further out. Drives are matched
 * between the plan, the validation and the judged rows by their path string.
 */
#include "runs/rkReportHtml.h"

#include "drives/rkTestMode.h"
#include "common/rkUtilsFormat.h"
#include "runs/rkReportChart.h"
#include "runs/rkReportMarkup.h"
#include "runs/rkRunRecord.h"

namespace rkReportHtml {
namespace {

using rkReportMarkup::escaped;
using rkReportMarkup::fixed;

// Verdicts carry their words and a colour; print keeps the colour (print-color-adjust), and the
// words alone still tell it in black and white.
const char* const kStyle = R"(
@page { size: A4; margin: 14mm 12mm; }
* { box-sizing: border-box; }
body { font-family: "DejaVu Sans", "Segoe UI", Arial, Helvetica, sans-serif; font-size: 10pt; color: #1a1a1a;
       max-width: 186mm; margin: 0 auto; padding: 8px; line-height: 1.35; }
h1 { font-size: 16pt; margin: 0 0 6px; }
h2 { font-size: 12.5pt; margin: 18px 0 6px; padding-bottom: 2px; border-bottom: 1px solid #999; overflow-wrap: anywhere; }
h3 { font-size: 11pt; margin: 12px 0 4px; }
table { border-collapse: collapse; width: 100%; margin: 4px 0 8px; }
th, td { text-align: left; vertical-align: top; padding: 2px 6px; border: 1px solid #c8c8c8; }
td { overflow-wrap: anywhere; }
table.plan th, td.number { white-space: nowrap; }
th { background: #f0f0f0; font-weight: 600; }
table.facts th, table.volume th, table.figures th { width: 34%; }
td.number { text-align: right; }
.bytes { display: block; font-family: "DejaVu Sans Mono", monospace; font-size: 8pt; color: #555; }
.verdict { font-size: 13pt; font-weight: 700; padding: 8px 12px; border: 2px solid; border-radius: 4px; margin: 6px 0 10px; }
.badge { font-weight: 700; padding: 0 6px; border: 1px solid; border-radius: 3px; }
.ok { color: #0f5c25; background: #dff3e4; border-color: #2e8b47; }
.problem { color: #8c1d18; background: #fbe3e1; border-color: #c0392b; }
.neutral { color: #4a4a4a; background: #ececec; border-color: #8a8a8a; }
.verdict, .badge, th { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
.note { color: #555; }
figure { margin: 4px 0 10px; break-inside: avoid; page-break-inside: avoid; }
h2, h3 { break-after: avoid; page-break-after: avoid; }
table.facts, table.volume, table.figures { break-inside: avoid; page-break-inside: avoid; }
section.direction { break-inside: avoid; page-break-inside: avoid; }
svg.chart { display: block; width: 100%; height: auto; font-family: inherit; }
svg.chart .plot { fill: #fff; stroke: none; }
svg.chart .grid { stroke: #e3e3e3; stroke-width: 1; }
svg.chart .axis { stroke: #333; stroke-width: 1.2; }
svg.chart text { font-size: 11px; fill: #333; }
svg.chart .tick.y { text-anchor: end; }
svg.chart .tick.x, svg.chart .title, svg.chart .empty { text-anchor: middle; }
svg.chart .data * { fill: none; vector-effect: non-scaling-stroke; stroke-linejoin: round; stroke-linecap: round; }
svg.chart .current { stroke: #4a90d9; stroke-width: 1.2; fill: none; }
svg.chart .average { stroke: #c25e00; stroke-width: 2.4; fill: none; }
svg.chart .expected { stroke: #c0392b; stroke-width: 1.6; stroke-dasharray: 7 4; fill: none; }
svg.chart .dot { fill: #c25e00; }
footer { margin-top: 16px; font-size: 8pt; color: #666; }
)";

const char* const kUnknown = "unknown";

// The result is already markup: callers must not escape it again, or an ampersand in a device name
// would show as its entity.
std::string orUnknown(const std::string& text)
{
    return text.empty() ? kUnknown : escaped(text);
}

// The plan table and the direction tables both take their rates from here, so the same rate reads
// the same in both and can be compared by eye.
std::string mbps(double value)
{
    return fixed(value, 3) + " MB/s";
}

std::string mb(double value)
{
    return fixed(value, 3) + " MB";
}

// A path, and beside it its exact bytes where they are not all UTF-8.
std::string driveName(const std::string& drive)
{
    std::string html = "<span class=\"name\">" + escaped(drive) + "</span>";
    if (!rkReportMarkup::isUtf8(drive)) html += "<span class=\"bytes\">bytes: " + rkReportMarkup::hex(drive) + "</span>";
    return html;
}

// All three arguments go in as they are, because content may itself be markup such as a badge or a
// drive name. Callers escape plain text first. The class lands inside a quoted attribute, so it
// must hold no quote; the callers here pass literals.
std::string row(const std::string& heading, const std::string& cls, const std::string& content)
{
    return "<tr><th>" + heading + "</th><td class=\"" + cls + "\">" + content + "</td></tr>\n";
}

// A value that is neither the write nor the read mode falls through to the combined text, so a new
// mode would need its own line here.
std::string modeText(std::int32_t mode)
{
    if (mode == rkTestModeWrite) return "Write test";
    if (mode == rkTestModeRead) return "Read test";
    return "Write and read test";
}

// A run that fills its whole minutes shows both units: 5 minutes with 300 seconds gives "5 minutes
// (300 s)". Otherwise the seconds lead and the minutes appear only as the basis for the space: 20
// seconds with 1 minute gives "20 s (a short check; space planned for 1 minute)".
std::string durationText(const rkRunRecord& record)
{
    const std::string minutes = std::to_string(record.minutes()) + (record.minutes() == 1 ? " minute" : " minutes");
    if (record.seconds() == record.minutes() * 60) return minutes + " (" + std::to_string(record.seconds()) + " s)";
    return std::to_string(record.seconds()) + " s (a short check; space planned for " + minutes + ")";
}

std::string dateText(const rkPlatformClock::LocalTime& t)
{
    return rkFormat("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// Gives the style sheet class for the verdict box. A run that is still going or was aborted has
// neither passed nor failed, so both leave the switch and get the neutral colour. The returned
// names must stay in step with the selectors in kStyle.
const char* outcomeClass(rkRunRecord::Outcome outcome)
{
    switch (outcome) {
    case rkRunRecord::Outcome::sufficient: return "ok";
    case rkRunRecord::Outcome::insufficient:
    case rkRunRecord::Outcome::validationFailed: return "problem";
    case rkRunRecord::Outcome::running:
    case rkRunRecord::Outcome::aborted: break;
    }
    return "neutral";
}

// The result comes first because it is the final word. The status stands in while there is no
// result, and the fixed sentence covers a record that has neither, so the verdict box is never
// empty.
std::string outcomeWords(const rkRunRecord& record)
{
    if (!record.result().empty()) return escaped(record.result());
    if (!record.status().empty()) return escaped(record.status());
    return "The test has not ended yet";
}

std::string header(const rkRunRecord& record)
{
    const rkRunRecord::Stamp& stamp = record.stamp();
    std::string html = "<header>\n<h1>Storage Throughput Test Report</h1>\n";
    // Colour and words come from separate sources, the outcome and the result or status text, so a
    // change to one does not carry over to the other.
    html += "<p id=\"verdict\" class=\"verdict " + std::string(outcomeClass(record.outcome())) + "\">" + outcomeWords(record) + "</p>\n";
    html += "<table class=\"facts\">\n";
    html += row("Tool", "tool", "Korvel Storage Throughput Test " + escaped(stamp.version));
    html += row("Host", "host", orUnknown(stamp.hostName));
    html += row("Started", "started", dateText(stamp.startedAt));
    html += row("Mode", "mode", modeText(record.mode()));
    html += row("Duration", "duration", durationText(record));
    std::string status = escaped(record.status());
    // The comma is added only when there is a status for it to follow: a status and a progress
    // read "status, progress", while a progress alone stands without a leading comma. With both
    // empty the row says "Running".
    if (!record.progress().empty()) status += (status.empty() ? "" : ", ") + escaped(record.progress());
    html += row("Status", "status", status.empty() ? "Running" : status);
    html += "</table>\n</header>\n";
    return html;
}

std::string planSection(const rkRunRecord& record)
{
    std::string html = "<section class=\"plan\">\n<h2>Plan</h2>\n";
    // Without this early return an empty plan would leave a table with headings and no rows. The
    // section is closed here as well as at the normal end.
    if (record.plan().empty()) return html + "<p class=\"note\">No drive was planned.</p>\n</section>\n";
    html += "<table class=\"plan\">\n<thead><tr><th>Sr No</th><th>Drive</th><th>Cameras</th><th>Bitrate</th><th>Ignored</th>"
            "<th>Expected</th></tr></thead>\n<tbody>\n";
    // Ignored drives are counted too, just as in page(), so a number in this table names the same
    // drive as the heading and the id of its section below.
    int number = 0;
    for (const auto& drive : record.plan()) {
        // An ignored drive keeps its row with its cameras and bitrate, but shows "--" for the
        // expected rate because it is not put to the test.
        html += "<tr><td class=\"number sr-no\">" + std::to_string(++number) + "</td><td class=\"drive\">" + driveName(drive.drive) +
                "</td><td class=\"number cameras\">" + std::to_string(drive.cameras) + "</td><td class=\"number bitrate\">" +
                std::to_string(drive.bitrateKbps) + " kbps</td><td class=\"ignored\">" + (drive.ignored ? "Yes" : "No") +
                "</td><td class=\"number expected\">" + (drive.ignored ? "--" : mbps(drive.expectedMBps)) + "</td></tr>\n";
    }
    return html + "</tbody>\n</table>\n</section>\n";
}

// Finds the first entry whose path equals the drive's byte for byte. The pointer leads into the
// record's own list and is null when the drive was not validated, which the caller takes as
// leaving out the two space rows.
const rkRunRecord::Validation* validationOf(const rkRunRecord& record, const std::string& drive)
{
    for (const auto& v : record.validation())
        if (v.drive == drive) return &v;
    return nullptr;
}

// A null result means that no timed figures exist for this drive; driveSection turns that into a
// note instead of tables.
const rkThroughputRun::Row* judgedRowOf(const rkRunRecord& record, const std::string& drive)
{
    for (const auto& r : record.judged())
        if (r.drive == drive) return &r;
    return nullptr;
}

// One body serves both directions, so their tables and charts cannot drift apart; the flag picks
// the figures and the words. The caller must have checked that the direction was measured, since
// the figures are printed here without a further test.
std::string directionSection(const rkRunRecord& record, const rkThroughputRun::Row& judged, bool write)
{
    const rkThroughputRun::Direction& final = write ? judged.write : judged.read;
    const char* name = write ? "write" : "read";
    const char* title = write ? "Write" : "Read";
    const char* verdict = final.ok ? "OK" : "Problem";
    const char* verdictClass = final.ok ? "ok" : "problem";
    std::string html = "<section class=\"direction " + std::string(name) + "\">\n";
    html += "<h3>" + std::string(title) + " <span class=\"badge " + verdictClass + "\">" + verdict + "</span></h3>\n";
    html += "<table class=\"figures\">\n";
    html += row("Expected (cameras + 10 %)", "expected", mbps(judged.expectedMBps));
    html += row("Current (last second)", "current", mbps(final.currentMBps));
    html += row("Average (decides the verdict)", "average", mbps(final.averageMBps));
    html += row("Sustained (lowest 10-second span)", "sustained", mbps(final.sustainedMBps));
    html += row("Verdict", "result", "<span class=\"badge " + std::string(verdictClass) + "\">" + verdict + "</span>");
    if (!final.reason.empty()) html += row("Reason", "reason", escaped(final.reason));
    html += "</table>\n";

    // The table shows the end figures of the judged row, while the chart needs the course of the
    // run, so the samples are fetched by drive and reduced to the chosen direction.
    std::vector<rkReportChart::Point> points;
    for (const auto& sample : record.samplesOf(judged.drive)) {
        const rkThroughputRun::Direction& d = write ? sample.write : sample.read;
        points.push_back({sample.second, d.currentMBps, d.averageMBps});
    }
    // The chart is given the planned length of the run from the record, not the second of the last
    // sample.
    html += "<figure>\n" + rkReportChart::svg(points, judged.expectedMBps, record.seconds(), std::string(title) + " rate of " + judged.drive) +
            "\n<figcaption class=\"note\">" + title + " rate per second and running average against the rate the cameras need.</figcaption>\n</figure>\n";
    return html + "</section>\n";
}

// The volume table comes first because it holds for every planned drive. After it the section ends
// early for an ignored drive, then for one without a judged row, and otherwise goes on to the
// measured directions. Each of these ways out closes the section itself, so a new one has to do
// the same.
std::string driveSection(const rkRunRecord& record, const rkRunRecord::PlannedDrive& drive, int number)
{
    std::string html = "<section class=\"drive" + std::string(drive.ignored ? " ignored" : "") + "\" id=\"drive-" +
                       std::to_string(number) + "\">\n";
    html += "<h2>Drive " + std::to_string(number) + ": " + driveName(drive.drive) + "</h2>\n";
    html += "<table class=\"volume\">\n";
    html += row("File system", "file-system", escaped(drive.volume.fileSystem));
    html += row("Device", "device", orUnknown(drive.volume.device));
    html += row("Mount options", "mount-options", orUnknown(drive.volume.mountOptions));
    html += row("Mounted on", "mount-point", orUnknown(drive.volume.mountPoint));
    html += row("Free space after validation", "free", mb(drive.freeMB));
    if (const auto* v = validationOf(record, drive.drive)) {
        html += row("Validation: available space", "available", mb(v->availableMB));
        html += row("Validation: required space (test data + reserve)", "required", mb(v->requiredMB));
    }
    html += "</table>\n";
    if (drive.ignored) return html + "<p class=\"note\">Ignored: the plan leaves this drive out of the test.</p>\n</section>\n";
    const rkThroughputRun::Row* judged = judgedRowOf(record, drive.drive);
    if (!judged) return html + "<p class=\"note\">Not measured: the timed test did not run.</p>\n</section>\n";
    // A write-only or read-only run leaves the other direction unmeasured, and skipping it keeps a
    // "Problem" badge from appearing for something that was not tested.
    if (judged->write.measured) html += directionSection(record, *judged, true);
    if (judged->read.measured) html += directionSection(record, *judged, false);
    return html + "</section>\n";
}

}  // namespace

// The text is a constant with static storage, so the pointer stays valid for the whole program and
// the caller must not free it.
const char* style()
{
    return kStyle;
}

// The opening tags, header, plan, drive sections and footer are appended in page order. Empty
// elements are closed with a slash and the root carries the XHTML namespace, so the markup follows
// XML rules too; new markup should keep to this.
std::string page(const rkRunRecord& record)
{
    const rkRunRecord::Stamp& stamp = record.stamp();
    std::string html = "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n";
    html += "<title>Storage throughput test, " + orUnknown(stamp.hostName) + ", " + dateText(stamp.startedAt) + "</title>\n";
    // The style sheet goes in without escaping because HTML does not decode entities inside a
    // style element. It must therefore never contain a closing style tag.
    html += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
    html += header(record);
    html += planSection(record);
    int number = 0;
    // The running number becomes both the heading and the id "drive-N" of the section, so ids stay
    // unique even if two drives have the same name.
    for (const auto& drive : record.plan()) html += driveSection(record, drive, ++number);
    html += "<footer>Made by Korvel Storage Throughput Test " + escaped(stamp.version) + " on " + orUnknown(stamp.hostName) +
            ". Rates count bytes that reached the drive; a direction is OK when its average reaches the expected rate.</footer>\n";
    return html + "</body>\n</html>\n";
}

// The host name is cut down to characters that need no quoting in a file name, then joined with
// the start time.
std::string fileName(const rkRunRecord& record)
{
    std::string host;
    for (const char c : record.stamp().hostName) {
        // Explicit ASCII ranges keep the result independent of the locale and drop every byte of a
        // multi-byte character. Slashes and spaces go as well, so "rack 2/nvr_a" becomes
        // "rack2nvra" and cannot name another directory.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (plain) host += c;
    }
    const rkPlatformClock::LocalTime& t = record.stamp().startedAt;
    // A host name with nothing left after the filter becomes "host", so the name never has an
    // empty part. The time fields are zero-padded and run from year to second, so the names of one
    // host sort by start time.
    return "throughput-report-" + (host.empty() ? std::string("host") : host) +
           rkFormat("-%04d%02d%02d-%02d%02d%02d.html", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace rkReportHtml
