#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/rkTestProcess.h"

// The command line run in the test's own process through rkCliMain, its two streams caught in
// files: what runCli gives for the real program, without starting one.
rkCliResult runCliInProcess(const std::vector<std::string>& arguments);

// A command line with a mistake, and what its one error line names.
struct rkCliUsageCase {
    std::vector<std::string> arguments;
    std::string mentions;
};

// Runs each in the test's process: exit code 2, one line on stderr that starts with the program's
// name and names the mistake, nothing on stdout, and nothing written in the folders given.
void expectUsageErrors(const std::vector<rkCliUsageCase>& cases, const std::vector<std::filesystem::path>& untouched);
