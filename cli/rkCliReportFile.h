#pragma once

#include <string>

// Where a report goes: "-" for stdout, else a file that is written whole or not at all (see
// rkPlatformWholeFile).
namespace rkCliReportFile {
// Before a test touches any drive: throws rkCliUsageError, naming the option, when the target
// cannot take a report (an empty name, a folder, a folder that is missing or cannot be written).
void check(const std::string& option, const std::string& target);
// False, with the reason in `error`, when the report did not arrive whole.
bool write(const std::string& target, const std::string& text, std::string& error);
}  // namespace rkCliReportFile
