#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace rkReportDriveJson {

// A drive's entry in a report's JSON: its path as text in "drive" (U+FFFD for each byte that is not
// UTF-8), the path's exact bytes in hex in "driveHex" where they are not all UTF-8 (Linux allows
// any bytes but / and NUL), and the fields beside them.
nlohmann::json withPath(const std::string& path, nlohmann::json fields);

}  // namespace rkReportDriveJson
