#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/rkPlatformWholeFile.h"

// Where a report goes: "-" for stdout, else a file that is written whole or not at all (see
// rkPlatformWholeFile).
namespace rkCliReportFile {
// Before a test touches any drive: throws rkCliUsageError, naming the option, when the target
// cannot take a report (an empty name, a name that looks like an option, a folder, a folder that
// is missing or cannot be written, a disk or other device, a FIFO nobody reads). The check makes a
// nameless file in the target's folder, so a drive that takes no changes holds it: the caller
// bounds it.
void check(const std::string& option, const std::string& target);
// A report option and its target as given; an empty target for an option not given.
struct Target {
    std::string option;
    std::string path;
};
// The same for what only the whole command line tells, by what the names lead to rather than by
// how they are spelled (a bind mount, a link, another name of stdout): a target inside a tested
// drive's test folder (validation would empty it), two reports aimed at one file or both at stdout
// (one would be lost or mixed with the other; the later option is named), and a report aimed at
// one of `inputs`, the files the command reads. Every other name of stdout (/dev/stdout,
// /proc/self/fd/1, the file stdout was redirected to) becomes "-" in `targets`.
void checkAgainstRun(std::vector<Target>& targets, const std::vector<std::string>& driveRoots,
                     const std::vector<std::string>& inputs, std::FILE* stdoutStream);
// False, with the reason in `error`, when the report did not arrive whole; "-" is the stream given
// as stdout. `progress`, when given, is told each step and can give the write up.
bool write(const std::string& target, const std::string& text, std::string& error, std::FILE* stdoutStream,
           rkPlatformWholeFile::Progress* progress = nullptr);
}  // namespace rkCliReportFile
