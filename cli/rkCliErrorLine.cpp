#include "cli/rkCliErrorLine.h"

#include <cstdio>

#include "cli/rkCliEscape.h"

namespace rkCliErrorLine {

int print(int exitCode, const std::string& message)
{
    // Messages of the argument parser quote what was typed, which may hold any byte: one line
    // whatever the message quotes, a line break included.
    std::fprintf(stderr, "%s: %s\n", kProgram, rkCliControlsEscaped(message).c_str());
    std::fflush(stderr);
    return exitCode;
}

}  // namespace rkCliErrorLine
