/*
 * Waits for a text in a child's output, and runs the command line once to its end, on top of each
 * platform's pump and wait.
 */
#include "support/rkTestProcess.h"

// What both platforms' child processes share: waiting for output, and one whole run.

bool rkTestProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out_.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || !pump(std::chrono::milliseconds(50))) return false;
    }
    return true;
}

rkCliResult runCli(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{KORVEL_STT_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    rkTestProcess process(argv);
    // wait reads both pipes to their end, so the texts copied below are complete.
    const int code = process.wait();
    return {code, process.out(), process.err()};
}
