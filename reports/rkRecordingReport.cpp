/*
 * Renders one recording check in two forms, a JSON document and an XHTML page. Both take the run
 * record, which carries the plan and the facts of the run, and the judged drives, which carry the
 * measured figures, and both derive the overall verdict from that pair. The JSON walks the judged
 * drives; the page walks the plan and looks up each drive's judgement by name, so drives that were
 * ignored or not measured still get a section. Helpers build the tables and JSON fragments, and
 * the page embeds the lateness chart together with the style rules it depends on.
 */
#include "reports/rkRecordingReport.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "common/rkUtilsFormat.h"
#include "reports/rkReportChart.h"
#include "reports/rkReportDriveJson.h"
#include "reports/rkReportHtml.h"
#include "reports/rkReportJsonEnd.h"
#include "reports/rkReportMarkup.h"
#include "reports/rkReportOrigin.h"
#include "reports/rkReportPlanFacts.h"
#include "reports/rkReportVerdict.h"
#include "runs/rkRunRecord.h"

using rkReportDriveJson::withPath;
using rkReportMarkup::badge;
using rkReportMarkup::dateText;
using rkReportMarkup::driveName;
using rkReportMarkup::escaped;
using rkReportMarkup::fixed;
using rkReportMarkup::row;

namespace rkRecordingReport {
namespace {

// Matches the drive name exactly. The pointer refers into the caller's vector and is valid only
// while that stays unchanged; null means the drive has no judgement, which the page reports as not
// recorded.
const rkRecordingRun::Drive* judgedOf(const std::vector<rkRecordingRun::Drive>& judged, const std::string& drive)
{
    for (const auto& d : judged)
        if (d.drive == drive) return &d;
    return nullptr;
}

std::string ms(double value)
{
    return fixed(value, 3) + " ms";
}

std::string count(std::uint64_t value)
{
    return std::to_string(value);
}

// The verdict's word and its style class both come from d.ok, so they cannot disagree. Values are
// handed to row as markup, as the badge shows, so free text has to be escaped before it gets
// there.
std::string figuresTable(const rkRecordingRun::Drive& d)
{
    const char* verdictClass = d.ok ? "ok" : "problem";
    std::string html = "<table class=\"figures\">\n";
    html += row("Frames due", "frames-due", count(d.framesDue));
    html += row("Frames written", "frames-written", count(d.framesWritten));
    html += row("Frames dropped", "frames-dropped", count(d.framesDropped));
    html += row("Frames late (more than one frame period)", "frames-late", count(d.framesLate));
    html += row("Frames still buffered at the end", "frames-waiting", count(d.framesWaiting));
    html += row(
        "Lateness p50 / p99 / p99.9 / max", "lateness",
        ms(d.latenessP50Ms) + " / " + ms(d.latenessP99Ms) + " / " + ms(d.latenessP999Ms) + " / " + ms(d.latenessMaxMs));
    // Both figures are held in milliseconds and shown in seconds: a stall of 2500 that began at
    // 61000 reads "2.500 s, from 61.000 s".
    html += row("Longest stall", "longest-stall",
                fixed(d.longestStallMs / 1000.0, 3) + " s, from " + fixed(d.longestStallAtMs / 1000.0, 3) + " s");
    html += row("Bytes per camera (lowest / highest / bitrate × time)", "bytes-per-camera",
                count(d.lowestBytesPerCamera) + " / " + count(d.highestBytesPerCamera) + " / " +
                    fixed(d.expectedBytesPerCamera, 0));
    html += row("Verdict", "result", badge(verdictClass, d.ok ? "OK" : "Problem"));
    if (!d.reason.empty()) html += row("Reason", "reason", escaped(d.reason));
    return html + "</table>\n";
}

// The row names carry the prefix "playback-" because this table stands in the same section as the
// recording figures, which use the bare names.
std::string playbackTable(const rkRecordingRun::Playback& p)
{
    std::string html = "<h3>Playback while recording</h3>\n<table class=\"figures playback\">\n";
    html += row("Streams", "playback-streams", std::to_string(p.streams));
    html += row("Frames due", "playback-due", count(p.framesDue));
    html += row("Frames played", "playback-played", count(p.framesPlayed));
    html += row("Frames late (more than one frame period behind)", "playback-late", count(p.framesLate));
    html += row(
        "Lateness p50 / p99 / p99.9 / max", "playback-lateness",
        ms(p.latenessP50Ms) + " / " + ms(p.latenessP99Ms) + " / " + ms(p.latenessP999Ms) + " / " + ms(p.latenessMaxMs));
    html += row("Verdict", "playback-result", badge(p.ok ? "ok" : "problem", p.ok ? "OK" : "Problem"));
    if (!p.reason.empty()) html += row("Reason", "playback-reason", escaped(p.reason));
    return html + "</table>\n";
}

// Repeats the plan's camera count and bitrate beside the count the search found, so the object can
// be read without its parent. Called only for a drive whose headroom was searched.
nlohmann::json headroomJson(const rkRecordingRun::Drive& d)
{
    const rkRecordingRun::Headroom& h = d.headroom;
    // Created as an array from the start: a default json value is null, so a search without steps
    // would otherwise be written as null instead of [].
    nlohmann::json steps = nlohmann::json::array();
    for (const auto& step : h.result.steps) steps.push_back({{"cameras", step.cameras}, {"dropped", step.drops}});
    nlohmann::json headroom = {{"cameras", h.result.cameras},
                               {"planCameras", d.cameras},
                               {"bitrateKbps", d.bitrateKbps},
                               {"percent", rkHeadroomSearch::percentOver(h.result.cameras, d.cameras)},
                               {"text", h.text},
                               {"stepSeconds", h.stepSeconds},
                               {"openEnded", h.result.openEnded},
                               {"stopped", h.result.stopped},
                               {"steps", steps}};
    // The key is left out when there is no failure, so a reader tests for its presence and not for
    // an empty string.
    if (!h.result.failure.empty()) headroom["reason"] = h.result.failure;
    return headroom;
}

// Mirrors the playback table of the page. The caller adds it only when the run had playback
// streams, so zeros in here are measured zeros and not a sign that playback was off.
nlohmann::json playbackJson(const rkRecordingRun::Playback& p)
{
    nlohmann::json playback = {
        {"streams", p.streams},
        {"frames", {{"due", p.framesDue}, {"played", p.framesPlayed}, {"late", p.framesLate}}},
        {"latenessMs",
         {{"p50", p.latenessP50Ms}, {"p99", p.latenessP99Ms}, {"p999", p.latenessP999Ms}, {"max", p.latenessMaxMs}}},
        {"verdict", p.ok ? "OK" : "Problem"}};
    if (!p.reason.empty()) playback["reason"] = p.reason;
    return playback;
}

}  // namespace

// Lists the judged drives, not the plan: a planned drive without a judgement has no entry under
// "drives", and each entry is written with "ignored" false.
std::string json(const rkRunRecord& record, const rkRecordingRun::Settings& settings,
                 const std::vector<rkRecordingRun::Drive>& judged)
{
    nlohmann::json report;
    rkReportOrigin::addJson(report, record);
    report["mode"] = "record";
    report["minutes"] = record.minutes();
    report["seconds"] = record.seconds();
    report["outcome"] = record.outcome().field();
    report["secondsRun"] = record.secondsRun();
    rkReportVerdict::addJson(report, rkRunVerdict::of(record, judged));
    report["fps"] = settings.fps;
    report["bufferMs"] = settings.bufferMs;
    report["playback"] = settings.playback;
    report["validation"] = nlohmann::json::array();
    for (const auto& v : record.validation())
        report["validation"].push_back(
            withPath(v.drive, {{"availableMB", v.availableMB}, {"requiredMB", v.requiredMB}}));
    report["drives"] = nlohmann::json::array();
    for (const auto& d : judged) {
        // One entry for each second, numbered from 1: element 0 becomes second 1. The loop runs
        // over the lateness values and indexes the drop counts with the same position, so
        // droppedBySecond must be at least as long.
        nlohmann::json series = nlohmann::json::array();
        for (std::size_t s = 0; s < d.worstLatenessMsBySecond.size(); ++s)
            series.push_back({{"second", s + 1},
                              {"worstLatenessMs", d.worstLatenessMsBySecond[s]},
                              {"droppedFrames", d.droppedBySecond[s]}});
        nlohmann::json frames = {{"due", d.framesDue},
                                 {"written", d.framesWritten},
                                 {"dropped", d.framesDropped},
                                 {"late", d.framesLate},
                                 {"waiting", d.framesWaiting}};
        nlohmann::json lateness = {
            {"p50", d.latenessP50Ms}, {"p99", d.latenessP99Ms}, {"p999", d.latenessP999Ms}, {"max", d.latenessMaxMs}};
        nlohmann::json bytes = {{"expected", d.expectedBytesPerCamera},
                                {"lowest", d.lowestBytesPerCamera},
                                {"highest", d.highestBytesPerCamera}};
        nlohmann::json recording = {{"frames", frames},
                                    {"latenessMs", lateness},
                                    {"longestStallMs", d.longestStallMs},
                                    {"longestStallAtMs", d.longestStallAtMs},
                                    {"bytesPerCamera", bytes},
                                    {"verdict", d.ok ? "OK" : "Problem"},
                                    {"samples", series}};
        if (!d.reason.empty()) recording["reason"] = d.reason;
        nlohmann::json drive = withPath(d.drive, {{"cameras", d.cameras},
                                                  {"bitrateKbps", d.bitrateKbps},
                                                  {"ignored", false},
                                                  {"expectedMBps", d.expectedMBps},
                                                  {"volume", rkReportOrigin::volumeJson(record, d.drive)},
                                                  {"record", recording}});
        // Playback depends on the settings of the run, headroom on the drive itself, so one report
        // can hold drives with and without a headroom object. Absent parts have no key at all.
        if (settings.playback > 0) drive["playback"] = playbackJson(d.playback);
        if (d.headroom.searched) drive["headroom"] = headroomJson(d);
        report["drives"].push_back(drive);
    }
    return rkReportJsonEnd::text(report, record);
}

// Rules for the classes that latenessChart adds: a class renamed there has to be renamed here too.
// Line and legend key of the buffer share one rule so that they look the same. The "fill: none" on
// the worst line matters, since SVG fills a polyline by default and would paint a black area.
std::string latenessChartStyle()
{
    return "svg.chart .worst { stroke: #c25e00; stroke-width: 1.6; fill: none; }\n"
           "svg.chart .buffer, svg.chart .legend.buffer { stroke: #c0392b; stroke-width: 1.6; stroke-dasharray: 7 4; "
           "fill: none; }\n"
           "svg.chart .legend.worst { stroke: #c25e00; stroke-width: 1.6; }\n"
           "svg.chart .drop-mark { stroke: #c0392b; stroke-width: 1; stroke-opacity: 0.5; }\n"
           "svg.chart .drop { fill: #c0392b; }\n";
}

// Draws in a fixed coordinate space of 720 by 270, which the viewBox lets the browser scale. SVG
// paints in document order, so the grid and axes come first and the buffer line, the lateness line
// and the drop marks lie on top of them.
std::string latenessChart(const rkRecordingRun::Drive& drive, std::uint32_t bufferMs, std::uint32_t seconds,
                          const std::string& label)
{
    constexpr double kWidth = 720.0, kHeight = 270.0, kLeft = 64.0, kRight = 16.0, kTop = 34.0, kBottom = 44.0;
    // Leaves 720 - 64 - 16 = 640 across and 270 - 34 - 44 = 192 down for the plot; the margins
    // hold the tick labels, axis titles and legend.
    constexpr double kPlotWidth = kWidth - kLeft - kRight, kPlotHeight = kHeight - kTop - kBottom;
    const auto& worst = drive.worstLatenessMsBySecond;
    // Starting from the buffer keeps the buffer line within the scale even when each frame was
    // early enough. With a buffer of 1000 ms and a worst lateness of 400 ms, the scale is asked to
    // cover 1050.
    double highest = bufferMs;
    for (const double v : worst) highest = std::max(highest, v);
    const rkReportChart::Scale y = rkReportChart::niceScale(highest * 1.05, 5);
    // Samples may outlast the planned seconds, so the longer of the two sets the width: 60 planned
    // and 62 sampled give 62. The floor of 1 keeps xAt from dividing by zero when both are empty.
    const double xMaximum = std::max<double>({static_cast<double>(seconds), static_cast<double>(worst.size()), 1.0});
    // Takes the smallest step that gives at most eight intervals. For 300 seconds, 30 would give
    // ten and 60 gives five, so 60 is used. Runs longer than 8 * 1800 = 14400 seconds match no
    // step and keep the hourly one.
    double xStep = 3600.0;
    for (const double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0}) {
        if (xMaximum / step <= 8.0) {
            xStep = step;
            break;
        }
    }
    const auto px = [](double v) { return fixed(v, 1); };
    const auto xAt = [&](double second) { return kLeft + second / xMaximum * kPlotWidth; };
    // SVG's y grows downwards, so the value is subtracted from the bottom edge: on a scale up to
    // 1000, a value of 250 lies at 34 + 192 - 48 = 178.
    const auto yAt = [&](double value) { return kTop + kPlotHeight - value / y.maximum * kPlotHeight; };
    const auto line = [&](const std::string& cls, double x1, double y1, double x2, double y2) {
        return "<line class=\"" + cls + "\" x1=\"" + px(x1) + "\" y1=\"" + px(y1) + "\" x2=\"" + px(x2) + "\" y2=\"" +
               px(y2) + "\"/>";
    };
    // The content goes in unescaped. The calls below pass only numbers and fixed words; text from
    // a run would need escaping first.
    const auto text = [&](const std::string& cls, double x, double yy, const std::string& content) {
        return "<text class=\"" + cls + "\" x=\"" + px(x) + "\" y=\"" + px(yy) + "\">" + content + "</text>";
    };
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart lateness\" viewBox=\"0 0 " + px(kWidth) +
                      " " + px(kHeight) + "\" role=\"img\" aria-label=\"" + escaped(label) + "\">";
    out += "<rect class=\"plot\" x=\"" + px(kLeft) + "\" y=\"" + px(kTop) + "\" width=\"" + px(kPlotWidth) +
           "\" height=\"" + px(kPlotHeight) + "\"/>";
    // Finds the fewest decimals that show the step exactly: 0.25 becomes 2.5 and then 25, so the
    // labels get two. The tolerance absorbs binary rounding, and the limit of six ends the loop
    // for a step that never becomes whole.
    int decimals = 0;
    while (decimals < 6 &&
           std::abs(y.step * std::pow(10.0, decimals) - std::round(y.step * std::pow(10.0, decimals))) > 1e-9)
        ++decimals;
    // Adding a fractional step again and again collects rounding error, which could carry the last
    // value just past the maximum. The extra half step keeps the top line and its label in that
    // case.
    for (double v = 0.0; v <= y.maximum + y.step / 2; v += y.step) {
        out += line("grid", kLeft, yAt(v), kLeft + kPlotWidth, yAt(v));
        out += text("tick y", kLeft - 6.0, yAt(v) + 4.0, fixed(v, decimals));
    }
    // The steps are whole seconds and add up exactly, so no margin is needed here. The last label
    // may stop short of the edge: 100 seconds use a step of 15 and end at 90.
    for (double s = 0.0; s <= xMaximum; s += xStep) {
        out += line("grid", xAt(s), kTop, xAt(s), kTop + kPlotHeight);
        out += text("tick x", xAt(s), kTop + kPlotHeight + 16.0, fixed(s, 0));
    }
    out += line("axis x", kLeft, kTop + kPlotHeight, kLeft + kPlotWidth, kTop + kPlotHeight);
    out += line("axis y", kLeft, kTop, kLeft, kTop + kPlotHeight);
    out += text("title x", kLeft + kPlotWidth / 2, kHeight - 6.0, "Seconds of the run (by due time)");
    out +=
        "<text class=\"title y\" transform=\"translate(14 " + px(kTop + kPlotHeight / 2) + ") rotate(-90)\">ms</text>";
    // The legend sits in the top margin, above the plot that starts at 34. Its three entries begin
    // at fixed offsets of 0, 230 and 420, so a longer label would run into the entry after it.
    out += line("legend worst", kLeft, 14.0, kLeft + 28.0, 14.0) +
           text("legend", kLeft + 34.0, 18.0, "Worst lateness per second");
    out += line("legend buffer", kLeft + 230.0, 14.0, kLeft + 258.0, 14.0) +
           text("legend", kLeft + 264.0, 18.0, "Buffer: " + std::to_string(bufferMs) + " ms");
    out += "<circle class=\"drop\" cx=\"" + px(kLeft + 420.0) + "\" cy=\"14.0\" r=\"4\"/>" +
           text("legend", kLeft + 430.0, 18.0, "Frames dropped");
    out += line("buffer", kLeft, yAt(bufferMs), kLeft + kPlotWidth, yAt(bufferMs));
    // Second s holds the frames due in [s - 1, s): drawn at its end, as the throughput chart does.
    if (!worst.empty()) {
        std::string points;
        for (std::size_t s = 0; s < worst.size(); ++s)
            points += (points.empty() ? "" : " ") + px(xAt(static_cast<double>(s + 1))) + "," + px(yAt(worst[s]));
        out += "<polyline class=\"worst\" points=\"" + points + "\"/>";
    }
    // Runs over its own vector and draws only seconds with drops. The mark uses the same x as the
    // lateness point of that second: index 2 of a 60-second run is second 3, at 64 + 3 / 60 * 640
    // = 96. The title element gives browsers a tooltip, and the data attributes carry the same
    // numbers for scripts.
    for (std::size_t s = 0; s < drive.droppedBySecond.size(); ++s) {
        if (drive.droppedBySecond[s] == 0) continue;
        const double x = xAt(static_cast<double>(s + 1));
        out += "<g class=\"dropped\" data-second=\"" + std::to_string(s + 1) + "\" data-frames=\"" +
               std::to_string(drive.droppedBySecond[s]) + "\"><title>" + std::to_string(drive.droppedBySecond[s]) +
               " frames dropped in second " + std::to_string(s + 1) + "</title>" +
               line("drop-mark", x, kTop, x, kTop + kPlotHeight) + "<circle class=\"drop\" cx=\"" + px(x) + "\" cy=\"" +
               px(kTop + 6.0) + "\" r=\"4\"/></g>";
    }
    // The axes, buffer line and legend are drawn even without samples, so the message stands in
    // the middle of an otherwise complete chart.
    if (worst.empty())
        out += text("empty", kLeft + kPlotWidth / 2, kTop + kPlotHeight / 2, "No second of this drive was recorded.");
    return out + "</svg>";
}

std::string fileName(const rkRunRecord& record)
{
    return rkReportHtml::fileName(record, "recording");
}

// Builds the page from top to bottom in one string: head, facts, plan table, then one section for
// each planned drive. The root element declares the XHTML namespace, so each element must be
// closed, including meta, for the page to parse as XML.
std::string page(const rkRunRecord& record, const rkRecordingRun::Settings& settings,
                 const std::vector<rkRecordingRun::Drive>& judged)
{
    const auto& stamp = record.stamp();
    // Escaped once here and then used as it is in the title, the facts and the footer; escaping it
    // again there would show the entities as text.
    const std::string host = stamp.hostName.empty() ? "unknown" : escaped(stamp.hostName);
    std::string html =
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n<meta "
        "charset=\"utf-8\"/>\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n";
    html += "<title>Recording check, " + host + ", " + dateText(stamp.startedAt) + "</title>\n";
    // The chart's rules come after the shared ones, so at equal specificity they win.
    html += std::string("<style>") + rkReportHtml::style() + latenessChartStyle() + "</style>\n</head>\n<body>\n";
    html += "<header>\n<h1>Recording Check Report</h1>\n" +
            rkReportVerdict::headline(rkRunVerdict::of(record, judged), record) + rkReportMarkup::stoppedNote(record) +
            "<table class=\"facts\">\n";
    html += row("Tool", "tool", "Korvel Storage Throughput Test " + escaped(stamp.version));
    html += row("Host", "host", host);
    html += row("Started", "started", dateText(stamp.startedAt));
    html += row("Mode", "mode", "Recording check: every camera's frames at camera pace");
    html += row("Frames per second", "fps", std::to_string(settings.fps));
    html += row("Buffer per camera", "buffer", std::to_string(settings.bufferMs) + " ms");
    if (settings.playback > 0) html += row("Playback streams per drive", "playback", std::to_string(settings.playback));
    html += row("Duration", "duration", std::to_string(record.seconds()) + " s");
    // Joins status and progress with a comma only when both are present. When both are empty the
    // row reads "Running", so a page made before the run has a status still says something.
    std::string status = escaped(record.status());
    if (!record.progress().empty()) status += (status.empty() ? "" : ", ") + escaped(record.progress());
    html += row("Status", "status", status.empty() ? "Running" : status);
    html += "</table>\n</header>\n";
    html +=
        "<section class=\"plan\">\n<h2>Plan</h2>\n<table class=\"plan\">\n<thead><tr><th>Sr "
        "No</th><th>Drive</th><th>Cameras</th>"
        "<th>Bitrate</th><th>Ignored</th></tr></thead>\n<tbody>\n";
    // Counts the plan's drives, ignored ones included. The count restarts before the sections
    // below, which walk the same plan in the same order, so row 2 of this table and the section
    // "drive-2" describe the same drive.
    int number = 0;
    for (const auto& drive : record.plan())
        html += "<tr><td class=\"number sr-no\">" + std::to_string(++number) + "</td><td class=\"drive\">" +
                driveName(drive.drive) + "</td><td class=\"number cameras\">" + std::to_string(drive.cameras) +
                "</td><td class=\"number bitrate\">" + std::to_string(drive.bitrateKbps) +
                " kbps</td><td class=\"ignored\">" + (drive.ignored ? "Yes" : "No") + "</td></tr>\n";
    html += "</tbody>\n</table>\n</section>\n";
    html += rkReportPlanFacts::retentionSection(record);
    number = 0;
    for (const auto& drive : record.plan()) {
        const std::string shown = std::to_string(++number);
        html += "<section class=\"drive\" id=\"drive-" + shown + "\">\n<h2>Drive " + shown + ": " +
                driveName(drive.drive) + "</h2>\n<table class=\"volume\">\n";
        html += row("File system", "file-system", escaped(drive.volume.fileSystem));
        html += row("Free space after validation", "free", fixed(drive.freeMB, 3) + " MB");
        html += "</table>\n";
        html += rkReportPlanFacts::fillParagraph(drive.percentFull);
        // Volume facts and the fill paragraph appear for ignored drives as well; the health
        // paragraph does not.
        if (!drive.ignored) html += rkReportPlanFacts::healthParagraph(drive.health);
        const rkRecordingRun::Drive* d = judgedOf(judged, drive.drive);
        // Tested before the missing judgement, so an ignored drive is explained by the plan and
        // not by a check that did not run. Both early exits close the section themselves, because
        // continue skips the closing tag at the end of the loop.
        if (drive.ignored) {
            html += "<p class=\"note\">Ignored: the plan leaves this drive out of the check.</p>\n</section>\n";
            continue;
        }
        if (!d) {
            html += "<p class=\"note\">Not recorded: the check did not run.</p>\n</section>\n";
            continue;
        }
        // From here on the drive has a judgement, so d can be dereferenced.
        html += figuresTable(*d);
        if (settings.playback > 0) html += playbackTable(d->playback);
        if (d->headroom.searched) {
            // Lists the camera counts in the order they were tried: a step of 40 without drops and
            // one of 80 with drops read "40 kept, 80 dropped".
            std::string tried;
            for (const auto& step : d->headroom.result.steps)
                tried +=
                    (tried.empty() ? "" : ", ") + std::to_string(step.cameras) + (step.drops ? " dropped" : " kept");
            html += "<p class=\"headroom\">Headroom: " + escaped(d->headroom.text) + "</p>\n<p class=\"note\">" +
                    std::to_string(d->headroom.result.steps.size()) + " steps of " +
                    std::to_string(d->headroom.stepSeconds) + " s each: " + escaped(tried) + ".</p>\n";
        }
        // The label takes the raw drive name because latenessChart escapes it. The planned
        // duration is passed as the least width of the time axis, so a run that was stopped early
        // leaves the right part of its chart empty.
        html += "<figure>\n" +
                latenessChart(*d, settings.bufferMs, record.seconds(), "Worst lateness per second on " + d->drive) +
                "\n<figcaption class=\"note\">Worst lateness of the frames due in each second against the buffer; a "
                "red mark on each "
                "second that dropped frames.</figcaption>\n</figure>\n</section>\n";
    }
    html += "<footer>Made by Korvel Storage Throughput Test " + escaped(stamp.version) + " on " + host +
            ". A frame's lateness counts from its due time; a drive is OK when no frame was dropped.</footer>\n";
    return html + "</body>\n</html>\n";
}

}  // namespace rkRecordingReport
