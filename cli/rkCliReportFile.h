#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Where a report goes: "-" for stdout, else a file that is written whole or not at all (see
// rkPlatformWholeFile).
namespace rkCliReportFile {
// Before a test touches any drive: throws rkCliUsageError, naming the option, when the target
// cannot take a report (an empty name, a name that looks like an option, a folder, a folder that
// is missing or cannot be written, a disk or other device, a FIFO nobody reads).
void check(const std::string& option, const std::string& target);
// A report option and its target as given; an empty target for an option not given.
struct Target {
    std::string option;
    std::string path;
};
// The same for what only the whole command line tells: a target inside a tested drive's test
// folder (validation would delete it) and two reports aimed at one file (one would be lost; the
// later option is named).
void checkAgainstRun(const std::vector<Target>& targets, const std::vector<std::string>& driveRoots);
// False, with the reason in `error`, when the report did not arrive whole; "-" is the stream given
// as stdout.
bool write(const std::string& target, const std::string& text, std::string& error, std::FILE* stdoutStream);
}  // namespace rkCliReportFile
