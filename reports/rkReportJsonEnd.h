#pragma once

#include <nlohmann/json.hpp>

#include <string>

class rkRunRecord;

namespace rkReportJsonEnd {

// Adds what every JSON report ends with (the plan's facts, a validation failure, the status,
// progress and result texts) and gives the report's text. Any text that holds bytes that are not
// UTF-8 gets U+FFFD for them rather than ending the report.
std::string text(nlohmann::json& report, const rkRunRecord& record);

}  // namespace rkReportJsonEnd
