/*
 * Runs one program to its end and bundles its wait result with both outputs.
 */
#include "support/rkTestProcess.h"

rkCliResult runCli(const std::vector<std::string>& arguments)
{
    // The binary leads, so {"a"} becomes {binary, "a"}.
    std::vector<std::string> argv{KORVEL_STT_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    rkTestProcess process(argv);
    const int code = process.wait();
    return {code, process.out(), process.err()};
}
