#pragma once

#include <string>

class rkRunRecord;

// The record of a throughput test as the JSON report that scripts read.
namespace rkReportJson {
// Valid UTF-8 JSON, ending in a newline.
std::string text(const rkRunRecord& record);
}  // namespace rkReportJson
