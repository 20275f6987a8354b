#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class rkHtmlPage;

// Where the report page tells a figure otherwise than the JSON report of the same test does, one
// line each; empty when they agree. Compared are the overall verdict and its reasons, the result, mode and length, each
// drive's validation figures (where recorded), expectation, final rates, verdict and reason, and every point of its
// charts, as the page shows figures: to three decimals; the summary at the top, row by row (need, average, sustained,
// result and reason of each measured direction, ignored and unmeasured drives, the drive a failed validation stopped
// at, with what failed there). Usable from GoogleTest and Qt Test alike.
std::vector<std::string> rkPageDisagreements(const rkHtmlPage& page, const nlohmann::json& report);

// Where the lines the command line ended with tell otherwise than the JSON report: the result,
// and for each drive and measured direction its verdict line with the same reason, need, average
// and sustained rate to three decimals; after a failed validation, the result right before the last
// line, which is always the overall verdict with its reasons.
// For names and reasons of printable characters (the command line escapes the others).
std::vector<std::string> rkClosingLineDisagreements(const std::vector<std::string>& lines,
                                                    const nlohmann::json& report);

// The JSON's overall verdict with its reasons, as the page's headline and the closing line say it:
// "Problem: Retention on /mnt/video1/: Retention short: holds 0.3 of 7 days".
std::string rkVerdictSummary(const nlohmann::json& report);

// A name as the page shows it: controls as their visible symbols (U+2400 to U+2421). The JSON
// already carries U+FFFD for each byte that is not UTF-8.
std::string rkVisibleName(const std::string& utf8Name);
