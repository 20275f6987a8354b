/*
 * Completes a report begun elsewhere and serialises it, changing the caller's object on the way.
 */
#include "reports/rkReportJsonEnd.h"

#include "reports/rkReportDriveJson.h"
#include "reports/rkReportPlanFacts.h"
#include "runs/rkRunRecord.h"

namespace rkReportJsonEnd {

std::string text(nlohmann::json& report, const rkRunRecord& record)
{
    rkReportPlanFacts::addJson(report, record);
    if (const auto& failure = record.validationFailure(); !failure.reason.empty())
        report["validationFailure"] = rkReportDriveJson::withPath(failure.drive, {{"reason", failure.reason}});
    report["status"] = record.status();
    report["progress"] = record.progress();
    report["result"] = record.result();
    return report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace rkReportJsonEnd
