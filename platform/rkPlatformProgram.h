#pragma once

#include <chrono>
#include <string>
#include <vector>

// Runs another program with an argument vector (never through a shell, so no argument is ever
// read as shell syntax) and takes its standard output, for tools the system may have installed.
namespace rkPlatformProgram {

enum class Ran { exited, notFound, timedOut };
struct Output {
    Ran ran = Ran::notFound;
    int exitCode = -1;
    std::string out;
};

// arguments[0] is the program, looked up on the PATH; a program that runs past the timeout is
// ended and its output so far given back.
Output run(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout);

}  // namespace rkPlatformProgram
