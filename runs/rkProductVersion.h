#pragma once

#include <string>

// The version the build stamps on the program ("1.0.0.1"), as --version and every report show it.
std::string rkProductVersion();
