#pragma once

#include <string>

// The file version of the running program from its version resource, as four dot-separated
// numbers; empty when the program carries none.
std::string rkWin32FileVersion();
