#include "cli/rkCliErrorLine.h"

#include <cstdio>

namespace rkCliErrorLine {

int print(int exitCode, const std::string& message)
{
    // One line whatever the message quotes: an argument holding a line break included.
    std::string line;
    for (const char c : message) {
        if (c == '\n') line += "\\n";
        else if (c == '\r') line += "\\r";
        else line += c;
    }
    std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str());
    std::fflush(stderr);
    return exitCode;
}

}  // namespace rkCliErrorLine
