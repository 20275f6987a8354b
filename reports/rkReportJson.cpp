/*
 * Builds the JSON text of a run record by filling one JSON object in steps. The origin fields come
 * first, then mode, timing, outcome and verdict, then one array of validation figures and one of
 * judged drives. Each drive carries its volume and, for a direction that was measured, the final
 * figures with the series of samples behind them. The object then goes to rkReportJsonEnd, which
 * adds the closing fields and turns it into text.
 */
#include "reports/rkReportJson.h"

#include "reports/rkReportJsonEnd.h"

#include <nlohmann/json.hpp>

#include "drives/rkTestModeNames.h"
#include "reports/rkReportDriveJson.h"
#include "reports/rkReportOrigin.h"
#include "reports/rkReportVerdict.h"
#include "runs/rkRunRecord.h"

using nlohmann::json;
using rkReportDriveJson::withPath;

namespace rkReportJson {

std::string text(const rkRunRecord& record)
{
    json report;
    rkReportOrigin::addJson(report, record);
    report["mode"] = rkTestModeNames::key(record.mode());
    report["minutes"] = record.minutes();
    report["seconds"] = record.seconds();
    report["outcome"] = record.outcome().field();
    report["secondsRun"] = record.secondsRun();
    rkReportVerdict::addJson(report, rkRunVerdict::of(record));
    // Set to an array up front, so that a record with no validation figures gives [] and not a
    // missing key.
    report["validation"] = json::array();
    for (const auto& v : record.validation())
        report["validation"].push_back(
            withPath(v.drive, {{"availableMB", v.availableMB}, {"requiredMB", v.requiredMB}}));

    report["drives"] = json::array();
    for (const auto& row : record.judged()) {
        json drive = withPath(row.drive, {{"cameras", row.cameras},
                                          {"bitrateKbps", row.bitrateKbps},
                                          {"ignored", false},
                                          {"expectedMBps", row.expectedMBps},
                                          {"volume", rkReportOrigin::volumeJson(record, row.drive)}});
        const auto& samples = record.samplesOf(row.drive);
        // Runs once for write and once for read. The same pick is applied to the judged row and to
        // each sample, so the final figures and the series can't come from different directions. A
        // direction not measured leaves its key out altogether, so a reader must test for "write"
        // and "read" before using them.
        const auto direction = [&](const char* name, auto pick) {
            const rkThroughputRun::Direction& final = pick(row);
            if (!final.measured) return;
            json series = json::array();
            for (const auto& sample : samples) {
                const rkThroughputRun::Direction& d = pick(sample);
                series.push_back(
                    {{"second", sample.second}, {"currentMBps", d.currentMBps}, {"averageMBps", d.averageMBps}});
            }
            drive[name] = {{"currentMBps", final.currentMBps},
                           {"averageMBps", final.averageMBps},
                           {"sustainedMBps", final.sustainedMBps},
                           {"verdict", final.ok ? "OK" : "Problem"},
                           {"samples", series}};
            if (!final.reason.empty()) drive[name]["reason"] = final.reason;
        };
        // The spelled-out return type hands back a reference; with plain auto each call would copy
        // the Direction.
        direction("write", [](const auto& r) -> const rkThroughputRun::Direction& { return r.write; });
        direction("read", [](const auto& r) -> const rkThroughputRun::Direction& { return r.read; });
        report["drives"].push_back(drive);
    }
    // Has to come last: it serialises the report, so a field set after it would not be in the
    // text.
    return rkReportJsonEnd::text(report, record);
}

}  // namespace rkReportJson
