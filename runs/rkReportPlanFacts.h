#pragma once

#include <nlohmann/json.hpp>

#include <string>

class rkRunRecord;

// What both timed tests' reports tell of the plan beside their own figures (how full each drive
// was made, the days each drive holds), made in one place so that the throughput and recording reports cannot differ on
// it.
namespace rkReportPlanFacts {

// A drive's fullness as every report shows it: whole percent.
std::string percentText(double percentFull);
// The "fill" array: one object per drive filled for the test; empty when none was.
nlohmann::json fillJson(const rkRunRecord& record);
// The page's line "Tested with the drive N % full." for a drive filled for the test, else empty.
std::string fillParagraph(double percentFull);
// The "retention" array: one object per drive that asks for days kept; empty when none does.
nlohmann::json retentionJson(const rkRunRecord& record);
// The page's retention section; empty when no drive asks for days kept.
std::string retentionSection(const rkRunRecord& record);

}  // namespace rkReportPlanFacts
