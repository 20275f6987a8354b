/*
 * Checks a parsed HTML report and a program's closing output lines against the JSON report of the
 * same run. Expected texts are built from the JSON with the page's own formatting and compared as
 * strings, and each mismatch becomes one readable line, so an empty result means agreement.
 * rkPageDisagreements checks the header fields, then validation, then the drives and the summary
 * table, with Comparison collecting the lines on the way. Counts are compared before lists are
 * walked side by side, because the later indexing relies on equal or sufficient lengths.
 */
#include "support/rkReportAgreement.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "support/rkHtmlPage.h"

namespace {

// Figures are compared as rounded text, not as numbers: 12.3456 must appear as "12.346", and
// "12.35" would be a disagreement.
std::string threeDecimals(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string mbps(const nlohmann::json& value)
{
    return threeDecimals(value.get<double>()) + " MB/s";
}

std::string mb(const nlohmann::json& value)
{
    return threeDecimals(value.get<double>()) + " MB";
}

// "1,2.500 2,3.000" as (second, value) texts.
std::vector<std::pair<std::string, std::string>> pointsOf(const std::string& attribute)
{
    std::vector<std::pair<std::string, std::string>> points;
    std::istringstream in(attribute);
    for (std::string pair; in >> pair;) {
        const auto comma = pair.find(',');
        points.emplace_back(pair.substr(0, comma), comma == std::string::npos ? "" : pair.substr(comma + 1));
    }
    return points;
}

// Collects disagreements instead of stopping at the first one. It keeps a reference to the page,
// so the page must outlive it.
class Comparison {
public:
    explicit Comparison(const rkHtmlPage& page) : page_(page) {}

    // The page's text at `xpath` against what the JSON says.
    void same(const std::string& what, const std::string& xpath, const void* context, const std::string& expected)
    {
        same(what, page_.text(xpath, context), expected);
    }
    void same(const std::string& what, const std::string& shown, const std::string& expected)
    {
        if (shown != expected)
            lines.push_back(what + ": the page shows \"" + shown + "\", the JSON \"" + expected + "\"");
    }

    // Compares one direction ("write" or "read") of one drive. The name serves both as the JSON
    // key and as a class within the drive's section, and `section` must be that drive's node
    // because the query is relative to it.
    void direction(const void* section, const nlohmann::json& drive, const std::string& name)
    {
        const std::string where = name + " of " + drive["drive"].get<std::string>();
        const auto found =
            page_.nodes("h:section[contains(@class,'direction') and contains(@class,'" + name + "')]", section);
        // A direction absent from the JSON must be absent from the page too, so both sides are
        // checked before any figures are read.
        if (!drive.contains(name)) {
            if (!found.empty()) lines.push_back(where + ": not measured, yet the page shows it");
            return;
        }
        // Exactly one section is required before found[0] is taken; with none or several there is
        // no single place to compare.
        if (found.size() != 1) {
            lines.push_back(where + ": the page shows it " + std::to_string(found.size()) + " times");
            return;
        }
        const void* at = found[0];
        const nlohmann::json& figures = drive[name];
        // An unfinished predicate that each use below completes, as in cell + "current']".
        const std::string cell = "h:table[@class='figures']//h:td[@class='";
        same(where + ", expected", cell + "expected']", at, mbps(drive["expectedMBps"]));
        same(where + ", current", cell + "current']", at, mbps(figures["currentMBps"]));
        same(where + ", average", cell + "average']", at, mbps(figures["averageMBps"]));
        same(where + ", sustained", cell + "sustained']", at, mbps(figures["sustainedMBps"]));
        same(where + ", verdict", cell + "result']", at, figures["verdict"]);
        same(where + ", heading's verdict", "h:h3/h:span", at, figures["verdict"]);
        same(where + ", reason", cell + "reason']", at,
             figures.contains("reason") ? rkVisibleName(figures["reason"]) : "<none>");
        // The line's y1 must hold the rate itself with three decimals, so the chart is checked in
        // MB/s and not in scaled drawing units.
        same(where + ", expected line", ".//s:line[@class='expected']/@y1", at, threeDecimals(drive["expectedMBps"]));
        // The name selects both the polyline's class and the sample's key: "current" is compared
        // with "currentMBps", "average" with "averageMBps".
        for (const std::string line : {"current", "average"}) {
            const auto points = pointsOf(page_.text(".//s:polyline[@class='" + line + "']/@points", at));
            const nlohmann::json& samples = figures["samples"];
            // Points and samples are paired by index, so unequal counts end the check of this
            // line; the other line is still compared.
            if (points.size() != samples.size()) {
                lines.push_back(where + ", " + line + ": " + std::to_string(points.size()) + " points for " +
                                std::to_string(samples.size()) + " samples");
                continue;
            }
            for (std::size_t i = 0; i < points.size(); ++i) {
                const std::string point = where + ", " + line + " #" + std::to_string(i);
                same(point + " second", points[i].first, std::to_string(samples[i]["second"].get<unsigned>()));
                same(point + " rate", points[i].second, threeDecimals(samples[i][line + "MBps"]));
            }
        }
    }

    // The summary at the top: every drive of the plan in order, the ignored ones and those not
    // measured included.
    void summary(const nlohmann::json& report)
    {
        const auto rows = page_.nodes("//h:table[@class='summary']/h:tbody/h:tr");
        // A cursor shared with next() below. Rows are consumed in order, so a row out of place
        // shows up as mismatches in the rows that follow.
        std::size_t at = 0;
        // Returns the row for the next measured direction and moves past it. Ignored rows on the
        // way are checked for their "Ignored" result and skipped; null means the table ran out,
        // which has then been reported.
        const auto next = [&](const std::string& what) -> const void* {
            // Ignored drives have no place in the JSON's drives.
            while (at < rows.size() && page_.text("@class", rows[at]) == "ignored") {
                same(what + ", ignored drive's result", "h:td[@class='result']", rows[at], "Ignored");
                ++at;
            }
            if (at < rows.size()) return rows[at++];
            lines.push_back(what + ": no row in the summary");
            return nullptr;
        };
        const nlohmann::json& drives = report["drives"];
        for (const nlohmann::json& drive : drives) {
            const std::string name = rkVisibleName(drive["drive"]);
            bool first = true;
            for (const std::string direction : {"write", "read"}) {
                if (!drive.contains(direction)) continue;
                const std::string where = "summary, " + direction + " of " + name;
                const void* row = next(where);
                // Once the rows have run out, each later direction would only repeat the same
                // complaint.
                if (!row) return;
                const nlohmann::json& figures = drive[direction];
                same(where + ", row", "@class", row, direction);
                // The drive's name is expected on its first row only. With both directions
                // measured that is the write row; with reading alone it is the read row.
                if (first) same(where + ", drive", "h:td[@class='drive']/h:span[@class='name']", row, name);
                same(where + ", direction", "h:td[@class='direction']", row, direction == "write" ? "Write" : "Read");
                same(where + ", need", "h:td[contains(@class,'need')]", row, mbps(drive["expectedMBps"]));
                same(where + ", average", "h:td[contains(@class,'average')]", row, mbps(figures["averageMBps"]));
                same(where + ", sustained", "h:td[contains(@class,'sustained')]", row, mbps(figures["sustainedMBps"]));
                same(where + ", result", "h:td[@class='result']", row, figures["verdict"]);
                same(where + ", result's colour", "h:td[@class='result']/h:span/@class", row,
                     figures["verdict"] == "OK" ? "badge ok" : "badge problem");
                same(where + ", reason", "h:td[@class='reason']", row,
                     figures.contains("reason") ? rkVisibleName(figures["reason"]) : "");
                first = false;
            }
        }
        // Without a timed test every drive that was to take part is "Not measured", the drive a
        // validation failed at with what failed there.
        if (drives.empty()) {
            // The cursor is still at the first row here, as there were no drives to consume rows,
            // so the loop below sees the whole table.
            const bool failed = report.contains("validationFailure");
            const std::string failedDrive =
                failed ? rkVisibleName(report["validationFailure"]["drive"]) : std::string();
            // Starts true when no validation failed, so that the check after the loop complains
            // only of a failed drive that has no row.
            bool named = !failed;
            for (; at < rows.size(); ++at) {
                const void* row = rows[at];
                if (page_.text("@class", row) == "ignored") continue;
                const std::string name = page_.text("h:td[@class='drive']/h:span[@class='name']", row);
                same("summary, " + name + ", result", "h:td[@class='result']", row, "Not measured");
                if (failed && name == failedDrive) {
                    named = true;
                    same("summary, " + name + ", reason", "h:td[@class='reason']", row,
                         "validation failed: " + rkVisibleName(report["validationFailure"]["reason"]));
                }
            }
            if (!named) lines.push_back("summary: no row of " + failedDrive + ", where the validation failed");
        }
        while (at < rows.size() && page_.text("@class", rows[at]) == "ignored") ++at;
        // Rows left over after trailing ignored ones have no counterpart in the JSON: with 5 rows
        // and the cursor at 3, two are reported.
        if (at != rows.size())
            lines.push_back("summary: " + std::to_string(rows.size() - at) + " rows more than the JSON tells");
    }

    std::vector<std::string> lines;

private:
    const rkHtmlPage& page_;
};

}  // namespace

// Joins the verdict and its reasons into one sentence: verdict "Problem" with reasons "a" and "b"
// gives "Problem: a; b", and without reasons the verdict stands alone. The page and the closing
// lines are both checked against this text.
std::string rkVerdictSummary(const nlohmann::json& report)
{
    std::string summary = report["verdict"];
    bool first = true;
    for (const nlohmann::json& reason : report["reasons"]) {
        summary += (first ? ": " : "; ") + reason["text"].get<std::string>();
        first = false;
    }
    return summary;
}

// Replaces control bytes, most of which XML forbids, with their visible Unicode symbols. Bytes are
// read as unsigned, so the parts of multi-byte UTF-8 characters, all 0x80 or above, pass
// unchanged.
std::string rkVisibleName(const std::string& utf8Name)
{
    std::string shown;
    for (const unsigned char c : utf8Name) {
        if (c < 0x20 || c == 0x7f) {
            // A newline, 0x0a, becomes U+240A, written by the three lines below as the UTF-8 bytes
            // e2 90 8a. Delete has its own symbol outside that run, U+2421.
            const unsigned symbol = c == 0x7f ? 0x2421 : 0x2400 + c;
            shown += static_cast<char>(0xe0 | (symbol >> 12));
            shown += static_cast<char>(0x80 | ((symbol >> 6) & 0x3f));
            shown += static_cast<char>(0x80 | (symbol & 0x3f));
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

std::vector<std::string> rkPageDisagreements(const rkHtmlPage& page, const nlohmann::json& report)
{
    // Queries on an unread page find nothing, so going on would bury the parser's message under
    // false mismatches.
    if (!page.wellFormed()) return {"the page is not well-formed: " + page.error()};
    Comparison c(page);
    const std::string result = report["result"];
    c.same("verdict", "//h:p[@id='verdict']", nullptr, rkVisibleName(rkVerdictSummary(report)));
    // An empty result means the page shows the status in its place.
    c.same("result", "//h:span[@id='result']", nullptr, result.empty() ? report["status"].get<std::string>() : result);
    const std::string mode = report["mode"];
    c.same("mode", "//h:td[@class='mode']", nullptr,
           mode == "write"  ? "Write test"
           : mode == "read" ? "Read test"
                            : "Write and read test");
    const std::string duration = page.text("//h:td[@class='duration']");
    // Only the singular is searched for, which covers both forms: "5 minute" is also found in "5
    // minutes".
    for (const std::string& piece : {std::to_string(report["seconds"].get<unsigned>()) + " s",
                                     std::to_string(report["minutes"].get<unsigned>()) + " minute"})
        if (duration.find(piece) == std::string::npos)
            c.lines.push_back("duration \"" + duration + "\" lacks \"" + piece + "\"");
    const std::string status = page.text("//h:td[@class='status']");
    // A prefix test: the page may add text after the status but must begin with it.
    if (status.rfind(report["status"].get<std::string>(), 0) != 0)
        c.lines.push_back("status \"" + status + "\" is not \"" + report["status"].get<std::string>() + "\"");

    // Validation covers every configured drive, in the plan's order, as the page's drive sections
    // do; the desktop program's test starts after a validation of its own and records none.
    // A validation that failed stopped at a drive: only the drives before it have figures.
    const auto sections = page.nodes("//h:section[contains(concat(' ', @class, ' '), ' drive ')]");
    const nlohmann::json& validation = report["validation"];
    // After a failed validation there may be more sections than validated drives, for instance 5
    // sections for 3 entries, but not fewer. Otherwise the counts must be equal. Either way
    // sections[i] exists for each entry compared below.
    const bool validationFailed = report.contains("validationFailure");
    if (!validation.empty() &&
        (validationFailed ? sections.size() < validation.size() : sections.size() != validation.size()))
        return {std::to_string(sections.size()) + " drive sections for " + std::to_string(validation.size()) +
                " validated drives"};
    for (std::size_t i = 0; i < validation.size(); ++i) {
        const std::string name = rkVisibleName(validation[i]["drive"]);
        c.same("validated drive #" + std::to_string(i), "h:h2/h:span[@class='name']", sections[i], name);
        c.same(name + ", available", ".//h:td[@class='available']", sections[i], mb(validation[i]["availableMB"]));
        c.same(name + ", required", ".//h:td[@class='required']", sections[i], mb(validation[i]["requiredMB"]));
        // The name's bytes are compared only when the JSON carries them in hexadecimal.
        if (validation[i].contains("driveHex"))
            c.same(name + ", bytes", "h:h2/h:span[@class='bytes']", sections[i],
                   "bytes: " + validation[i]["driveHex"].get<std::string>());
    }

    // The drives that took part, in order, are the sections of drives not ignored.
    const auto measured =
        page.nodes("//h:section[contains(concat(' ', @class, ' '), ' drive ') and not(contains(@class, 'ignored'))]");
    // Picks the plan's rows whose ignored cell reads "No", so that they line up by index with the
    // JSON's drives.
    const auto planRows = page.nodes("//h:table[@class='plan']/h:tbody/h:tr[h:td[@class='ignored']='No']");
    const nlohmann::json& drives = report["drives"];
    // Without a timed test (validation failed or stopped) no drive took part and none shows figures.
    if (drives.empty()) {
        // Searched across the whole page, since without drives no direction section may appear
        // anywhere. The summary is still checked, as it lists the drives that were not measured.
        if (!page.nodes("//h:section[contains(@class,'direction')]").empty())
            c.lines.push_back("figures shown, yet no drive took part");
        c.summary(report);
        return c.lines;
    }
    // Both lists are indexed with the JSON's drive number below, so both must have its length.
    if (measured.size() != drives.size() || planRows.size() != drives.size())
        return {std::to_string(measured.size()) + " sections and " + std::to_string(planRows.size()) +
                " plan rows for " + std::to_string(drives.size()) + " drives that took part"};
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const nlohmann::json& drive = drives[i];
        const std::string name = rkVisibleName(drive["drive"]);
        c.same("measured drive #" + std::to_string(i), "h:h2/h:span[@class='name']", measured[i], name);
        c.same("plan row #" + std::to_string(i), "h:td[@class='drive']/h:span[@class='name']", planRows[i], name);
        c.same(name + ", cameras", "h:td[contains(@class,'cameras')]", planRows[i],
               std::to_string(drive["cameras"].get<unsigned>()));
        c.same(name + ", bitrate", "h:td[contains(@class,'bitrate')]", planRows[i],
               std::to_string(drive["bitrateKbps"].get<unsigned>()) + " kbps");
        c.same(name + ", expected", "h:td[contains(@class,'expected')]", planRows[i], mbps(drive["expectedMBps"]));
        c.direction(measured[i], drive, "write");
        c.direction(measured[i], drive, "read");
    }
    c.summary(report);
    return c.lines;
}

// Checks the lines a program printed last. Names and reasons are compared as the JSON holds them,
// without the visible symbols the page uses for control characters.
std::vector<std::string> rkClosingLineDisagreements(const std::vector<std::string>& lines, const nlohmann::json& report)
{
    std::vector<std::string> found;
    // Looks for an exact whole line at any position, so the order of the result and drive lines is
    // not checked; the verdict alone must come last.
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    const std::string result = report["result"];
    // The case without drives reads the line before the last, so at least two are needed.
    if (lines.size() < 2) return {"no closing lines before the verdict"};
    const std::string verdict = "Verdict: " + rkVerdictSummary(report);
    if (lines.back() != verdict) found.push_back("last line \"" + lines.back() + "\", the JSON \"" + verdict + "\"");
    // Without a timed test there are no drive lines, and the result, or the status if that is
    // empty, must stand directly before the verdict.
    if (report["drives"].empty()) {
        const std::string last = result.empty() ? report["status"].get<std::string>() : result;
        const std::string& before = lines[lines.size() - 2];
        if (before != last) found.push_back("line before the verdict \"" + before + "\", the JSON \"" + last + "\"");
        return found;
    }
    if (!has(result)) found.push_back("no line \"" + result + "\"");
    for (const nlohmann::json& drive : report["drives"]) {
        for (const std::string direction : {"write", "read"}) {
            if (!drive.contains(direction)) continue;
            const nlohmann::json& figures = drive[direction];
            // A reason is shown in brackets after "Problem"; without one the JSON's own verdict
            // word is used.
            const std::string verdict = figures.contains("reason")
                                            ? "Problem (" + figures["reason"].get<std::string>() + ")"
                                            : figures["verdict"].get<std::string>();
            // For a drive "/mnt/a" this gives, for example, "Write on /mnt/a: OK; need 12.500
            // MB/s, average 13.000 MB/s, sustained 12.800 MB/s".
            const std::string line = (direction == "write" ? "Write on " : "Read on ") +
                                     drive["drive"].get<std::string>() + ": " + verdict + "; need " +
                                     mbps(drive["expectedMBps"]) + ", average " + mbps(figures["averageMBps"]) +
                                     ", sustained " + mbps(figures["sustainedMBps"]);
            if (!has(line)) found.push_back("no line \"" + line + "\"");
        }
    }
    return found;
}
