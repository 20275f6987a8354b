/*
 * Reports what the run's plan knew about its drives: how full they were made, the health of their
 * disks and how many days of recordings they hold. The JSON functions and the page functions work
 * from the same figures, so both kinds of report agree. Drives with nothing to say on a subject
 * are skipped, and addJson leaves out a block that does not apply.
 */
#include "reports/rkReportPlanFacts.h"

#include "engine/rkStreamReserve.h"
#include "reports/rkReportDriveJson.h"
#include "reports/rkReportMarkup.h"
#include "runs/rkRunRecord.h"

using rkReportDriveJson::withPath;
using rkReportMarkup::badge;
using rkReportMarkup::escaped;
using rkReportMarkup::fixed;

namespace rkReportPlanFacts {

// Rounded to a whole number for the page, so 89.6 reads "90"; the JSON keeps the unrounded figure.
std::string percentText(double percentFull)
{
    return fixed(percentFull, 0);
}

nlohmann::json fillJson(const rkRunRecord& record)
{
    nlohmann::json drives = nlohmann::json::array();
    for (const auto& drive : record.plan()) {
        // A negative figure marks a drive with no fill level to report; 0 is a real value and is
        // kept. fillParagraph follows the same rule.
        if (drive.percentFull < 0.0) continue;
        drives.push_back(withPath(drive.drive, {{"percentFull", drive.percentFull}}));
    }
    return drives;
}

std::string fillParagraph(double percentFull)
{
    if (percentFull < 0.0) return "";
    return "<p class=\"fill note\">Tested with the drive " + percentText(percentFull) +
           " % full: placeholder files took the space a full drive's recordings hold.</p>\n";
}

nlohmann::json healthJson(const rkRunRecord& record)
{
    nlohmann::json drives = nlohmann::json::array();
    for (const auto& drive : record.plan()) {
        // Ignored drives are left out, but a drive without any disk data stays in, with an empty
        // "disks" array beside its summary.
        if (drive.ignored) continue;
        nlohmann::json disks = nlohmann::json::array();
        for (const rkDriveHealth& h : drive.health) {
            nlohmann::json disk = {{"device", h.device}, {"verdict", h.verdict()}};
            // A disk whose health could not be read gets its device and verdict alone, so the
            // absence of the other keys means not known, not zero.
            if (h.known) {
                disk.update({{"model", h.model}, {"serial", h.serial}, {"firmware", h.firmware}});
                // Tests whether there is a value, not what the value is: a count of 0 or a failed
                // self-assessment is still written, and only an absent reading leaves its key out.
                const auto put = [&disk](const char* key, const auto& value) {
                    if (value) disk[key] = *value;
                };
                put("powerOnHours", h.powerOnHours);
                put("reallocatedSectors", h.reallocatedSectors);
                put("pendingSectors", h.pendingSectors);
                put("offlineUncorrectableSectors", h.offlineUncorrectable);
                put("nvmeCriticalWarning", h.nvmeCriticalWarning);
                put("nvmeMediaErrors", h.nvmeMediaErrors);
                put("temperatureC", h.temperatureC);
                put("selfAssessmentPassed", h.selfAssessmentPassed);
                put("errorRecoveryControlEnabled", h.ercEnabled);
                if (!h.problem.empty()) disk["problem"] = h.problem;
            }
            disks.push_back(disk);
        }
        drives.push_back(
            withPath(drive.drive, {{"summary", rkDriveHealthReader::summaryOf(drive.health)}, {"disks", disks}}));
    }
    return drives;
}

std::string healthParagraph(const std::vector<rkDriveHealth>& disks)
{
    if (disks.empty()) return "<p class=\"health note\">Health: no health data.</p>\n";
    std::string html;
    for (const rkDriveHealth& disk : disks) {
        // Known is tested first, because an unknown disk with an empty problem text would
        // otherwise be shown as "ok".
        const char* const cls = !disk.known ? "neutral" : disk.problem.empty() ? "ok" : "problem";
        html += "<p class=\"health\">Health: " + badge(cls, escaped(disk.verdict())) + " " + escaped(disk.details()) +
                "</p>\n";
    }
    return html;
}

nlohmann::json retentionJson(const rkRunRecord& record)
{
    nlohmann::json drives = nlohmann::json::array();
    for (const auto& drive : record.plan()) {
        const rkRetentionFigures& r = drive.retention;
        // Only drives for which a number of days was asked appear, here and in retentionSection.
        if (!r.asked()) continue;
        drives.push_back(withPath(drive.drive, {{"days", r.days},
                                                {"neededGB", r.neededGB},
                                                {"driveGB", r.driveGB},
                                                {"heldDays", r.shownHeldDays()},
                                                {"verdict", r.verdict()}}));
    }
    return drives;
}

std::string retentionSection(const rkRunRecord& record)
{
    // The rows are collected before the table is opened, so that a plan without retention figures
    // gives no section at all rather than a heading over an empty table.
    std::string rows;
    for (const auto& drive : record.plan()) {
        const rkRetentionFigures& r = drive.retention;
        if (!r.asked()) continue;
        rows += "<tr><td class=\"drive\">" + rkReportMarkup::driveName(drive.drive) +
                "</td><td class=\"number days\">" + std::to_string(r.days) + "</td><td class=\"number needed\">" +
                fixed(r.neededGB, 3) + " GB</td><td class=\"number size\">" + fixed(r.driveGB, 3) +
                " GB</td><td class=\"number held\">" + fixed(r.shownHeldDays(), 1) + "</td><td class=\"result\">" +
                badge(r.ok ? "ok" : "problem", escaped(r.verdict())) + "</td></tr>\n";
    }
    if (rows.empty()) return "";
    // By the formula in the legend, 10 cameras at 4000 kbps for 30 days need 10 × 4,000,000 ×
    // 86400 × 30 / 8 bytes, which the table shows as 12960.000 GB. The reserve is taken from the
    // constant, so the legend follows when that changes.
    return "<section class=\"retention\">\n<h2>Retention</h2>\n<table class=\"retention\">\n<thead><tr><th>Drive</th>"
           "<th>Days wanted</th><th>Space needed</th><th>Drive size</th><th>Days held</th><th>Retention</th></tr>"
           "</thead>\n<tbody>\n" +
           rows +
           "</tbody>\n</table>\n<p class=\"legend note\">Space needed: cameras × bitrate × 86400 s × days / 8, in GB "
           "of 10<sup>9</sup> bytes (a kbps is 1000 bits a second). Days held: the drive's size less the " +
           fixed(rkStreamReserve::kMB, 0) + " MB reserve, at the plan's rate.</p>\n</section>\n";
}

void addJson(nlohmann::json& report, const rkRunRecord& record)
{
    if (auto health = healthJson(record); !health.empty()) report["health"] = std::move(health);
    // The run's own fill setting decides whether both keys appear. When it is above 0, "fill" is
    // written even as an empty array, unlike the health and retention blocks, which are dropped
    // when empty.
    if (record.fillPercent() > 0) {
        report["fillPercent"] = record.fillPercent();
        report["fill"] = fillJson(record);
    }
    if (auto retention = retentionJson(record); !retention.empty()) report["retention"] = std::move(retention);
}

}  // namespace rkReportPlanFacts
