#pragma once

#include <string>

// printf semantics for the texts the tool shows and the names of the files it writes: users and
// scripts read their exact output ("%.3d" printing -001, "%.4d" padding), so it must not change.
std::string rkFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
