#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "runs/rkRunVerdict.h"

class rkRunRecord;

// The run's one verdict as every report shows it: the JSON's top-level "verdict" and "reasons",
// and the page's headline banner with the result of the timed phase beside it.
namespace rkReportVerdict {

// Adds "verdict" ("OK", "Problem", "Not proven" or "Failed") and "reasons", most serious first:
// each {"kind", "text"}, with "drive" (and "driveHex" where the name is no UTF-8) where the reason
// is one drive's.
void addJson(nlohmann::json& report, const rkRunVerdict& verdict);
// The class of the banner: "ok", "problem", or "neutral" for a run that proves nothing either way.
const char* bannerClass(const rkRunVerdict& verdict);
// The headline: the banner whose text is the verdict's summary ("Problem: Retention on ..."), each
// reason in a span of its own, then the result of the timed phase ("Throughput OK"; the status for a
// test without one).
std::string headline(const rkRunVerdict& verdict, const rkRunRecord& record);

}  // namespace rkReportVerdict
