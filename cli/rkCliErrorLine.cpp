#include "cli/rkCliErrorLine.h"

#include <cstdio>

namespace rkCliErrorLine {

int print(int exitCode, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    std::fflush(stderr);
    return exitCode;
}

}  // namespace rkCliErrorLine
