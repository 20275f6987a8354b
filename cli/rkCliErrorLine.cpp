#include "cli/rkCliErrorLine.h"

#include "cli/rkCliEscape.h"

namespace rkCliErrorLine {

int print(std::FILE* stream, int exitCode, const std::string& message)
{
    // Messages of the argument parser quote what was typed, which may hold any byte: one line
    // whatever the message quotes, a line break included.
    std::fprintf(stream, "%s: %s\n", kProgram, rkCliControlsEscaped(message).c_str());
    std::fflush(stream);
    return exitCode;
}

}  // namespace rkCliErrorLine
