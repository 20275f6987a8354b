#pragma once

#include <string>
#include <vector>

#include "support/rkTestProcess.h"

// The command line run in the test's own process through rkCliMain, its two streams caught in
// files: what runCli gives for the real program, without starting one.
rkCliResult runCliInProcess(const std::vector<std::string>& arguments);
