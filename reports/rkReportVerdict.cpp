/*
 * Puts one rkRunVerdict into the two forms reports carry: fields added to a JSON object the caller
 * owns, and an HTML banner. Both take the verdict's text and its reasons in the order the verdict
 * holds them, so the two forms agree. The banner's colour class comes from the verdict's level,
 * not from its text.
 */
#include "reports/rkReportVerdict.h"

#include "reports/rkReportDriveJson.h"
#include "reports/rkReportMarkup.h"
#include "runs/rkRunRecord.h"

namespace rkReportVerdict {

void addJson(nlohmann::json& report, const rkRunVerdict& verdict)
{
    report["verdict"] = verdict.text();
    nlohmann::json reasons = nlohmann::json::array();
    for (const rkRunVerdict::Reason& reason : verdict.reasons()) {
        nlohmann::json entry = {{"kind", rkRunVerdict::kindText(reason.kind)}, {"text", reason.text}};
        // A reason about the whole run names no drive and goes in without a drive key, so readers
        // must treat that key as optional.
        reasons.push_back(reason.drive.empty() ? entry : rkReportDriveJson::withPath(reason.drive, entry));
    }
    report["reasons"] = reasons;
}

const char* bannerClass(const rkRunVerdict& verdict)
{
    switch (verdict.level()) {
        case rkRunVerdict::Level::ok:
            return "ok";
        case rkRunVerdict::Level::notProven:
            return "neutral";
        case rkRunVerdict::Level::problem:
        case rkRunVerdict::Level::failed:
            break;
    }
    return "problem";
}

std::string headline(const rkRunVerdict& verdict, const rkRunRecord& record)
{
    std::string html = "<p id=\"verdict\" class=\"verdict " + std::string(bannerClass(verdict)) +
                       "\"><strong class=\"word\">" + verdict.text() + "</strong>";
    const auto& reasons = verdict.reasons();
    for (std::size_t i = 0; i < reasons.size(); ++i)
        html += std::string(i == 0 ? ": " : "; ") + "<span class=\"reason\">" +
                rkReportMarkup::escaped(reasons[i].text) + "</span>";
    html += "</p>\n";
    // The status stands in for a missing result; when both are empty, the page says that the test
    // has not ended.
    const std::string& result = record.result().empty() ? record.status() : record.result();
    html += "<p class=\"result\">Result: <span id=\"result\">" +
            (result.empty() ? std::string("The test has not ended yet") : rkReportMarkup::escaped(result)) +
            "</span></p>\n";
    return html;
}

}  // namespace rkReportVerdict
