#pragma once

#include <cstdio>
#include <string>

// The program's own failures, one line on stderr (the stream given) behind its name, so that a
// script can tell them from the test's texts.
namespace rkCliErrorLine {
constexpr const char* kProgram = "korvel-stt";
// Prints the line and returns the exit code, for `return rkCliErrorLine::print(...)`.
int print(std::FILE* stream, int exitCode, const std::string& message);
}  // namespace rkCliErrorLine
