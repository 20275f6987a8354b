#pragma once

#include <nlohmann/json.hpp>
#include <string>

class rkHtmlPage;

// Checks (with GoogleTest expectations) that the report page tells every figure of the JSON report
// of the same test: verdict, mode and length, each drive's validation figures, expectation,
// final rates, verdict and reason, and every point of its charts. Figures are compared as the
// page shows them, to three decimals.
void rkExpectPageAgreesWithJson(const rkHtmlPage& page, const nlohmann::json& report);

// A name as the page shows it: controls as their visible symbols (U+2400 to U+2421). The JSON
// already carries U+FFFD for each byte that is not UTF-8.
std::string rkVisibleName(const std::string& utf8Name);
