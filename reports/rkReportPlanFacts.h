#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "drives/rkDriveHealth.h"

class rkRunRecord;

// What both timed tests' reports tell of the plan beside their own figures (each drive's health,
// how full it was made, the days it holds), made in one place so that the throughput and the
// recording reports cannot differ on it.
namespace rkReportPlanFacts {

// A drive's fullness as every report shows it: whole percent.
std::string percentText(double percentFull);
// The "fill" array: one object per drive filled for the test; empty when none was.
nlohmann::json fillJson(const rkRunRecord& record);
// The page's line "Tested with the drive N % full." for a drive filled for the test, else empty.
std::string fillParagraph(double percentFull);
// The "health" array: per drive that takes part, its disks as smartctl described them.
nlohmann::json healthJson(const rkRunRecord& record);
// The page's health line of a drive: each disk's figures and verdict, or "no health data".
std::string healthParagraph(const std::vector<rkDriveHealth>& disks);
// Adds to a JSON report the "health", "fill" (with "fillPercent") and "retention" blocks that
// apply to its run.
void addJson(nlohmann::json& report, const rkRunRecord& record);
// The "retention" array: one object per drive that asks for days kept; empty when none does.
nlohmann::json retentionJson(const rkRunRecord& record);
// The page's retention section; empty when no drive asks for days kept.
std::string retentionSection(const rkRunRecord& record);

}  // namespace rkReportPlanFacts
