/*
 * Renders the record of a throughput run as one HTML page, with its style sheet and charts inline.
 * The entry point joins strings returned by section helpers, which only read the record and share
 * no changing state. The planned drives set the order of the summary, the plan table and the drive
 * sections; a drive's judged row and validation are found by comparing its path, and either may be
 * absent. Helpers return finished markup while reasons stay raw until they are placed, so each
 * text must be escaped exactly once on its way into the page.
 */
#include "reports/rkReportHtml.h"

#include "drives/rkTestModeNames.h"
#include "common/rkUtilsFormat.h"
#include "reports/rkReportChart.h"
#include "reports/rkReportMarkup.h"
#include "reports/rkReportPlanFacts.h"
#include "reports/rkReportVerdict.h"
#include "runs/rkRunRecord.h"

namespace rkReportHtml {
namespace {

using rkReportMarkup::badge;
using rkReportMarkup::dateText;
using rkReportMarkup::driveName;
using rkReportMarkup::escaped;
using rkReportMarkup::fixed;
using rkReportMarkup::row;

// Verdicts carry their words beside a colour; print keeps the colour (print-color-adjust), and
// the words alone still tell it in black and white or to a reader who cannot tell red from green.
// On paper a drive is one block that never breaks across pages: its volume facts across the page,
// its directions side by side (a single one beside its chart), so that drives stack two or three
// to an A4 page.
const char* const kStyle = R"(
@page { size: A4; margin: 12mm 11mm; }
* { box-sizing: border-box; }
body { font-family: "DejaVu Sans", "Segoe UI", Arial, Helvetica, sans-serif; font-size: 10pt; color: #1a1a1a;
       max-width: 186mm; margin: 0 auto; padding: 8px; line-height: 1.35; }
h1 { font-size: 16pt; margin: 0 0 6px; }
h2 { font-size: 12.5pt; margin: 16px 0 6px; padding-bottom: 2px; border-bottom: 1px solid #999; overflow-wrap: anywhere; }
h3 { font-size: 11pt; margin: 10px 0 4px; }
table { border-collapse: collapse; width: 100%; margin: 4px 0 8px; }
th, td { text-align: left; vertical-align: top; padding: 2px 6px; border: 1px solid #c8c8c8; }
td { overflow-wrap: anywhere; }
th { background: #f0f0f0; font-weight: 600; }
table.plan th, td.number, table.figures td:not(.reason), table.summary th { white-space: nowrap; }
td.number { text-align: right; }
table.facts th { width: 34%; }
table.figures th, table.volume th { width: 1%; white-space: nowrap; }
table.figures td { width: 49%; }
table.volume td { width: 49%; }
table.summary { font-size: 9pt; }
table.summary td.drive { width: 22%; }
table.summary td.reason { width: 31%; }
.bytes { display: block; font-family: "DejaVu Sans Mono", monospace; font-size: 8pt; color: #555; }
.verdict { font-size: 13pt; font-weight: 700; padding: 8px 12px; border: 2px solid; border-radius: 4px; margin: 6px 0 10px; }
.verdict .reason { font-weight: 400; }
p.result { margin: 0 0 8px; }
.badge { font-weight: 700; padding: 0 6px; border: 1px solid; border-radius: 3px; white-space: nowrap; }
.ok { color: #0f5c25; background: #dff3e4; border-color: #2e8b47; }
.problem { color: #8c1d18; background: #fbe3e1; border-color: #c0392b; }
.neutral { color: #4a4a4a; background: #ececec; border-color: #8a8a8a; }
.verdict, .badge, th { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
.note { color: #555; }
p.legend { font-size: 8.5pt; margin: 0 0 8px; }
figure { margin: 4px 0 10px; break-inside: avoid; page-break-inside: avoid; }
h2, h3 { break-after: avoid; page-break-after: avoid; }
section.drive { break-inside: avoid; page-break-inside: avoid; }
table.summary tr { break-inside: avoid; page-break-inside: avoid; }
svg.chart { display: block; width: 100%; height: auto; font-family: inherit; }
svg.chart .plot { fill: #fff; stroke: none; }
svg.chart .grid { stroke: #e3e3e3; stroke-width: 1; }
svg.chart .axis { stroke: #333; stroke-width: 1.2; }
svg.chart text { font-size: 13px; fill: #333; }
svg.chart .tick.y { text-anchor: end; }
svg.chart .tick.x, svg.chart .title, svg.chart .empty { text-anchor: middle; }
svg.chart .data * { fill: none; vector-effect: non-scaling-stroke; stroke-linejoin: round; stroke-linecap: round; }
svg.chart .current { stroke: #4a90d9; stroke-width: 1.2; fill: none; }
svg.chart .average { stroke: #c25e00; stroke-width: 2.6; fill: none; }
svg.chart .expected { stroke: #c0392b; stroke-width: 1.6; stroke-dasharray: 7 4; fill: none; }
svg.chart .expected-label { text-anchor: end; font-weight: 700; fill: #a3271d; paint-order: stroke; stroke: #fff;
                            stroke-width: 4px; stroke-linejoin: round; }
svg.chart .dot { fill: #c25e00; }
footer { margin-top: 16px; font-size: 8pt; color: #666; }
@media print {
  body { font-size: 8pt; max-width: none; padding: 0; line-height: 1.25; }
  h1 { font-size: 14pt; margin: 0 0 3px; }
  h2 { font-size: 10pt; margin: 7px 0 3px; }
  h3 { font-size: 9pt; margin: 3px 0 2px; }
  th, td { padding: 0.5px 4px; }
  table { margin: 2px 0 4px; }
  table.summary { font-size: 7.5pt; }
  .verdict { font-size: 11.5pt; padding: 4px 10px; margin: 3px 0 6px; }
  p.legend { font-size: 7pt; margin: 0 0 4px; }
  .bytes { font-size: 7pt; }
  figure { margin: 1px 0 0; }
  figcaption { display: none; }
  section.drive { display: grid; grid-template-columns: 1fr 1fr; column-gap: 5mm; align-items: start; }
  section.drive > h2, section.drive > table.volume, section.drive > p, section.drive.one > section.direction { grid-column: 1 / -1; }
  section.drive.one > section.direction { display: grid; grid-template-columns: 1fr 1fr; column-gap: 5mm; align-items: start; }
  section.drive.one > section.direction > h3 { grid-column: 1 / -1; }
  footer { margin-top: 6px; font-size: 7pt; }
}
)";

// Goes into the markup as it stands, so it must stay free of characters that need escaping.
const char* const kUnknown = "unknown";

// Takes raw text and returns markup. Passing text that is already escaped would escape it twice,
// so that an ampersand would show as "&amp;" on the page.
std::string orUnknown(const std::string& text)
{
    return text.empty() ? kUnknown : escaped(text);
}

// Three decimals, the same as the chart's "need" label, so that the table and the picture beside
// it show the same figure for the same rate.
std::string mbps(double value)
{
    return fixed(value, 3) + " MB/s";
}

std::string mb(double value)
{
    return fixed(value, 3) + " MB";
}

std::string modeText(rkTestMode mode)
{
    return std::string(rkTestModeNames::name(mode)) + " test";
}

// A record of 5 minutes and 300 seconds gives "5 minutes (300 s)". One of 1 minute and 20 seconds
// does not match 1 * 60, so it gives "20 s (a short check; space planned for 1 minute)".
std::string durationText(const rkRunRecord& record)
{
    const std::string minutes = std::to_string(record.minutes()) + (record.minutes() == 1 ? " minute" : " minutes");
    if (record.seconds() == record.minutes() * 60) return minutes + " (" + std::to_string(record.seconds()) + " s)";
    return std::to_string(record.seconds()) + " s (a short check; space planned for " + minutes + ")";
}

// The run's overall verdict in words and colour with its reasons; the summary of every drive
// follows right under it, so that the answer for every drive is on the first page whatever comes
// after.
std::string header(const rkRunRecord& record)
{
    std::string html = "<header>\n<h1>Storage Throughput Test Report</h1>\n";
    // The verdict is worked out from the record on each call rather than kept with the page, so it
    // follows whatever the record holds at that moment.
    html += rkReportVerdict::headline(rkRunVerdict::of(record), record) + rkReportMarkup::stoppedNote(record);
    return html + "</header>\n";
}

std::string factsSection(const rkRunRecord& record)
{
    const rkRunRecord::Stamp& stamp = record.stamp();
    std::string html = "<section class=\"facts\">\n<table class=\"facts\">\n";
    html += row("Tool", "tool", "Korvel Storage Throughput Test " + escaped(stamp.version));
    html += row("Host", "host", orUnknown(stamp.hostName));
    html += row("Started", "started", dateText(stamp.startedAt));
    html += row("Mode", "mode", modeText(record.mode()));
    html += row("Duration", "duration", durationText(record));
    std::string status = escaped(record.status());
    // Progress is added after the status, with a comma only where both exist. If both are empty
    // the row below says "Running", so a page made before any status is set still has a filled
    // cell.
    if (!record.progress().empty()) status += (status.empty() ? "" : ", ") + escaped(record.progress());
    html += row("Status", "status", status.empty() ? "Running" : status);
    return html + "</table>\n</section>\n";
}

// Returns the first entry whose path is exactly equal, or null if there is none. The pointer leads
// into the record's own list, so this relies on validation() handing out a reference: a copy would
// be gone on return.
const rkRunRecord::Validation* validationOf(const rkRunRecord& record, const std::string& drive)
{
    for (const auto& v : record.validation())
        if (v.drive == drive) return &v;
    return nullptr;
}

// Same lookup and same lifetime rule as validationOf, over the judged rows. Null means the drive
// has no judged row, and the callers then give a reason instead of figures.
const rkThroughputRun::Row* judgedRowOf(const rkRunRecord& record, const std::string& drive)
{
    for (const auto& r : record.judged())
        if (r.drive == drive) return &r;
    return nullptr;
}

// Why a drive of the plan has no figures.
std::string notMeasuredReason(const rkRunRecord& record, const rkRunRecord::PlannedDrive& drive)
{
    // Being ignored comes first because it holds however the run went. The text returned is raw,
    // with a validation reason possibly inside it, so callers must escape it before it enters the
    // page.
    if (drive.ignored) return "left out of the test by the plan";
    const rkRunRecord::ValidationFailure& failure = record.validationFailure();
    // Only the drive that failed validation gets the failure's own words; the other drives of the
    // same run fall through to the general texts below.
    if (!failure.reason.empty() && failure.drive == drive.drive) return "validation failed: " + failure.reason;
    if (record.timedPhaseRan()) return "the timed test did not run";
    // There is no default case, so a compiler can warn when a kind is added to the enum and not
    // handled here.
    switch (record.outcome().kind()) {
        case rkRunOutcome::Kind::failedValidation:
        case rkRunOutcome::Kind::failedToStart:
            return "validation failed before the timed test";
        case rkRunOutcome::Kind::aborted:
            return "the test was stopped before the timed test";
        case rkRunOutcome::Kind::unfinished:
        case rkRunOutcome::Kind::complete:
            break;
    }
    return "the timed test has not ended yet";
}

std::string summaryRows(const rkRunRecord& record, const rkRunRecord::PlannedDrive& drive)
{
    // An ignored drive is never looked up, so it shows as ignored even if a judged row with its
    // path exists.
    const rkThroughputRun::Row* judged = drive.ignored ? nullptr : judgedRowOf(record, drive.drive);
    // Holds the measured directions only, write before read, as pointers into the judged row. Its
    // size decides the shape of the output: none gives one placeholder row, one gives a plain row,
    // two give a pair that shares the drive cell.
    std::vector<std::pair<const char*, const rkThroughputRun::Direction*>> directions;
    if (judged && judged->write.measured) directions.emplace_back("Write", &judged->write);
    if (judged && judged->read.measured) directions.emplace_back("Read", &judged->read);
    // The cell spans both rows when there are two directions. It must then appear in the first row
    // only, since a second copy would push that row's other cells one column to the right.
    const std::string driveCell =
        "<td class=\"drive\"" +
        (directions.size() > 1 ? " rowspan=\"" + std::to_string(directions.size()) + "\"" : std::string()) + ">" +
        driveName(drive.drive) + "</td>";
    // Reached for an ignored drive, for one without a judged row, and for a judged row with
    // neither direction measured. The need is still shown unless the drive is ignored, and it
    // comes from the plan because there may be no judged row to take it from.
    if (directions.empty()) {
        const char* const cls = drive.ignored ? "ignored" : "none";
        return "<tr class=\"" + std::string(cls) + "\">" + driveCell +
               "<td class=\"direction\">--</td><td class=\"number need\">" +
               (drive.ignored ? "--" : mbps(drive.expectedMBps)) +
               "</td><td class=\"number average\">--</td><td class=\"number sustained\">--</td><td class=\"result\">" +
               badge("neutral", drive.ignored ? "Ignored" : "Not measured") + "</td><td class=\"reason\">" +
               escaped(notMeasuredReason(record, drive)) + "</td></tr>\n";
    }
    std::string html;
    for (std::size_t i = 0; i < directions.size(); ++i) {
        const auto& [title, d] = directions[i];
        // The title is a plain character pointer, so one side is made a std::string to compare the
        // letters and not the addresses. The lower-case name becomes the row's class.
        const std::string name = title == std::string("Write") ? "write" : "read";
        // The cells must keep the order of the headings in summarySection: drive, direction, need,
        // average, sustained, result, reason. Here the need comes from the judged row, the same
        // source as the verdict beside it.
        html += "<tr class=\"" + name + "\">" + (i == 0 ? driveCell : std::string()) + "<td class=\"direction\">" +
                title + "</td><td class=\"number need\">" + mbps(judged->expectedMBps) +
                "</td><td class=\"number average\">" + mbps(d->averageMBps) + "</td><td class=\"number sustained\">" +
                mbps(d->sustainedMBps) + "</td><td class=\"result\">" +
                badge(d->ok ? "ok" : "problem", d->ok ? "OK" : "Problem") + "</td><td class=\"reason\">" +
                escaped(d->reason) + "</td></tr>\n";
    }
    return html;
}

std::string summarySection(const rkRunRecord& record)
{
    std::string html = "<section class=\"summary\">\n<h2>Verdict by drive</h2>\n";
    // Returns early but still closes the section, so that the page stays well formed without an
    // empty table.
    if (record.plan().empty()) return html + "<p class=\"note\">No drive was planned.</p>\n</section>\n";
    html +=
        "<table "
        "class=\"summary\">\n<thead><tr><th>Drive</th><th>Direction</th><th>Need</th><th>Average</th><th>Sustained</th>"
        "<th>Result</th><th>Reason</th></tr></thead>\n<tbody>\n";
    // Follows the plan and not the judged rows, so a drive without figures is still listed, with
    // the reason.
    for (const auto& drive : record.plan()) html += summaryRows(record, drive);
    html += "</tbody>\n</table>\n";
    // Current is explained here although this table has no such column: the figures in the drive
    // sections further down use the word.
    html +=
        "<p class=\"legend note\">Need: what the drive's cameras write, plus 10 %. Average: all data that reached the "
        "drive "
        "over the whole run; it decides the result. Sustained: the lowest rate of any 10-second span. Current: the "
        "last "
        "second.</p>\n";
    return html + "</section>\n";
}

std::string planSection(const rkRunRecord& record)
{
    std::string html = "<section class=\"plan\">\n<h2>Plan</h2>\n";
    if (record.plan().empty()) return html + "<p class=\"note\">No drive was planned.</p>\n</section>\n";
    html +=
        "<table class=\"plan\">\n<thead><tr><th>Sr "
        "No</th><th>Drive</th><th>Cameras</th><th>Bitrate</th><th>Ignored</th>"
        "<th>Expected</th></tr></thead>\n<tbody>\n";
    // Counts every planned drive from 1, ignored ones included, just as page does for the drive
    // sections. Number 3 in this table is therefore the section headed "Drive 3" with the id
    // "drive-3"; skipping ignored drives in one place only would break that match.
    int number = 0;
    for (const auto& drive : record.plan()) {
        // An ignored drive keeps its cameras and bitrate in the table, but its expected rate is a
        // dash because nothing is demanded of it in this test.
        html += "<tr><td class=\"number sr-no\">" + std::to_string(++number) + "</td><td class=\"drive\">" +
                driveName(drive.drive) + "</td><td class=\"number cameras\">" + std::to_string(drive.cameras) +
                "</td><td class=\"number bitrate\">" + std::to_string(drive.bitrateKbps) +
                " kbps</td><td class=\"ignored\">" + (drive.ignored ? "Yes" : "No") +
                "</td><td class=\"number expected\">" + (drive.ignored ? "--" : mbps(drive.expectedMBps)) +
                "</td></tr>\n";
    }
    return html + "</tbody>\n</table>\n</section>\n";
}

// Meant for a direction that was measured: driveSection checks that before each call, and nothing
// here checks it again. The flag selects the same direction in the judged row and in every sample,
// so the figures and the chart cannot mix the two.
std::string directionSection(const rkRunRecord& record, const rkThroughputRun::Row& judged, bool write)
{
    const rkThroughputRun::Direction& final = write ? judged.write : judged.read;
    const char* name = write ? "write" : "read";
    const char* title = write ? "Write" : "Read";
    const char* verdict = final.ok ? "OK" : "Problem";
    const char* verdictClass = final.ok ? "ok" : "problem";
    std::string html = "<section class=\"direction " + std::string(name) + "\">\n";
    html += "<h3>" + std::string(title) + " " + badge(verdictClass, verdict) + "</h3>\n";
    // Two figures to a row, so that a direction takes few lines in half the width of a page.
    html += "<table class=\"figures\">\n";
    html += "<tr><th>Need</th><td class=\"expected\">" + mbps(judged.expectedMBps) +
            "</td><th>Average</th><td class=\"average\">" + mbps(final.averageMBps) + "</td></tr>\n";
    html += "<tr><th>Current</th><td class=\"current\">" + mbps(final.currentMBps) +
            "</td><th>Sustained</th><td class=\"sustained\">" + mbps(final.sustainedMBps) + "</td></tr>\n";
    html += "<tr><th>Result</th><td class=\"result\" colspan=\"3\">" + badge(verdictClass, verdict) + "</td></tr>\n";
    // The row is left out when there is no reason, so that no empty line takes up space on paper.
    if (!final.reason.empty())
        html += "<tr><th>Reason</th><td class=\"reason\" colspan=\"3\">" + escaped(final.reason) + "</td></tr>\n";
    html += "</table>\n";

    // One point for each sample of this drive, carrying that second's rate and the average up to
    // it. With no samples the list stays empty and the chart says that no second was measured;
    // with a single one it draws dots instead of lines.
    std::vector<rkReportChart::Point> points;
    for (const auto& sample : record.samplesOf(judged.drive)) {
        const rkThroughputRun::Direction& d = write ? sample.write : sample.read;
        points.push_back({sample.second, d.currentMBps, d.averageMBps});
    }
    // The label is passed raw because svg escapes it; escaping it here as well would garble a path
    // containing an ampersand for screen readers. The run's length sets the time axis, which svg
    // extends if a sample lies beyond it.
    html += "<figure>\n" +
            rkReportChart::svg(points, judged.expectedMBps, record.seconds(),
                               std::string(title) + " rate of " + judged.drive) +
            "\n<figcaption class=\"note\">" + title +
            " rate per second and running average against the rate the cameras need.</figcaption>\n</figure>\n";
    return html + "</section>\n";
}

// Two facts to a row, so that the volume takes few lines across the page; the mount options,
// often long, get a row of their own.
std::string volumeTable(const rkRunRecord& record, const rkRunRecord::PlannedDrive& drive)
{
    // Writes one heading and one value, so two calls fill a row of four cells. The content is
    // inserted as it is, and callers must pass finished markup.
    const auto fact = [](const char* heading, const char* cls, const std::string& content) {
        return "<th>" + std::string(heading) + "</th><td class=\"" + cls + "\">" + content + "</td>";
    };
    std::string html = "<table class=\"volume\">\n";
    html += "<tr>" + fact("File system", "file-system", escaped(drive.volume.fileSystem)) +
            fact("Device", "device", orUnknown(drive.volume.device)) + "</tr>\n";
    html += "<tr>" + fact("Mounted on", "mount-point", orUnknown(drive.volume.mountPoint)) +
            fact("Free after validation", "free", mb(drive.freeMB)) + "</tr>\n";
    // A drive that has no validation entry simply lacks this row. These figures come from the
    // validation, unlike the free space above, which is the plan's.
    if (const auto* v = validationOf(record, drive.drive))
        html += "<tr>" + fact("Available at validation", "available", mb(v->availableMB)) +
                fact("Required (data + reserve)", "required", mb(v->requiredMB)) + "</tr>\n";
    // One heading plus a cell spanning three columns matches the four cells of the rows above.
    html += "<tr><th>Mount options</th><td class=\"mount-options\" colspan=\"3\">" +
            orUnknown(drive.volume.mountOptions) + "</td></tr>\n";
    return html + "</table>\n";
}

std::string driveSection(const rkRunRecord& record, const rkRunRecord::PlannedDrive& drive, int number)
{
    const rkThroughputRun::Row* judged = drive.ignored ? nullptr : judgedRowOf(record, drive.drive);
    // The count becomes a class that the print rules depend on: with "one", the single direction
    // spans the page and sets its figures beside its chart; without it, each direction takes one
    // of the two columns. An ignored or unjudged drive counts as 0 and gets neither class.
    const int directions = judged ? int(judged->write.measured) + int(judged->read.measured) : 0;
    std::string html = "<section class=\"drive" + std::string(drive.ignored ? " ignored" : "") +
                       (directions == 1   ? " one"
                        : directions == 2 ? " both"
                                          : "") +
                       "\" id=\"drive-" + std::to_string(number) + "\">\n";
    html += "<h2>Drive " + std::to_string(number) + ": " + driveName(drive.drive) + "</h2>\n";
    html += volumeTable(record, drive);
    // The fill level is given for ignored drives as well, while health is given only for drives
    // that take part in the test.
    html += rkReportPlanFacts::fillParagraph(drive.percentFull);
    if (!drive.ignored) html += rkReportPlanFacts::healthParagraph(drive.health);
    if (drive.ignored)
        return html + "<p class=\"note\">Ignored: the plan leaves this drive out of the test.</p>\n</section>\n";
    // From here on judged is used without a check, so this return has to stay ahead of the
    // direction sections.
    if (!judged)
        return html + "<p class=\"note\">Not measured: " + escaped(notMeasuredReason(record, drive)) +
               ".</p>\n</section>\n";
    // Write goes first, as in the summary, which puts it in the left column when both directions
    // print side by side.
    if (judged->write.measured) html += directionSection(record, *judged, true);
    if (judged->read.measured) html += directionSection(record, *judged, false);
    return html + "</section>\n";
}

}  // namespace

const char* style()
{
    // Bare CSS without a style element around it, so the caller has to supply one. The text is
    // static and needs no freeing.
    return kStyle;
}

std::string page(const rkRunRecord& record)
{
    const rkRunRecord::Stamp& stamp = record.stamp();
    // The root declares the XHTML namespace and the meta elements close themselves, so markup
    // added to the page should close its tags too if it is to stay well-formed XML.
    std::string html =
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n<meta "
        "charset=\"utf-8\"/>\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n";
    html += "<title>Storage throughput test, " + orUnknown(stamp.hostName) + ", " + dateText(stamp.startedAt) +
            "</title>\n";
    // The rules go in unescaped, as a style element needs them, so they must never contain its
    // closing tag.
    html += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
    html += header(record);
    // The summary must stay directly below the header to keep the answer for the drives near the
    // top; the facts, the plan and the drive details can grow without pushing it down.
    html += summarySection(record);
    html += rkReportPlanFacts::retentionSection(record);
    html += factsSection(record);
    html += planSection(record);
    int number = 0;
    // The number is raised before each call, so sections start at 1 and follow the plan's order.
    for (const auto& drive : record.plan()) html += driveSection(record, drive, ++number);
    html += "<footer>Made by Korvel Storage Throughput Test " + escaped(stamp.version) + " on " +
            orUnknown(stamp.hostName) +
            ". Rates count bytes that reached the drive; a direction is OK when its average reaches the expected "
            "rate.</footer>\n";
    return html + "</body>\n</html>\n";
}

std::string fileName(const rkRunRecord& record, const char* test)
{
    std::string host;
    for (const char c : record.stamp().hostName) {
        // Explicit ranges keep the test to ASCII whatever the locale, and leave out slashes,
        // spaces and quotes, which could change or break a file name. Other characters are
        // dropped, not replaced: "cam srv_1" becomes "camsrv1".
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (plain) host += c;
    }
    // The parts are padded with zeros, so month 3 and day 5 give "0305", and names for the same
    // host and test sort by start time. A host name with nothing left after the filter becomes
    // "host", which avoids two hyphens in a row. The test name is put in front unfiltered, so
    // callers must pass one that suits a file name.
    const rkPlatformClock::LocalTime& t = record.stamp().startedAt;
    return std::string(test) + "-report-" + (host.empty() ? std::string("host") : host) +
           rkFormat("-%04d%02d%02d-%02d%02d%02d.html", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace rkReportHtml
