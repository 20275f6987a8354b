#pragma once

#include <string>

// Where the JSON report goes: "-" for stdout, else a file. A regular file (or a new one) is
// replaced whole, through a temporary file beside it that is written, synced, checked and renamed
// over it, so that a reader never sees half a report and a failed write keeps the old one. Anything
// else that can be opened for writing (a FIFO, a character device, a terminal) is written in
// place and never replaced.
namespace rkCliReportFile {
// Before a test touches any drive: throws rkCliUsageError when the target cannot take a report
// (an empty name, a folder, a folder that is missing or cannot be written).
void check(const std::string& target);
// False, with the reason in `error`, when the report did not arrive whole.
bool write(const std::string& target, const std::string& text, std::string& error);
}  // namespace rkCliReportFile
