#pragma once

#include <string>

// A path made safe for one-line and tab-separated output: tab, newline, carriage return and
// backslash become \t, \n, \r and \\, so that a line stays one line and a column one column, and
// the original can be read back. Every other byte passes unchanged, and so does the backslash
// where it is the separator (Windows, whose names hold no control characters).
std::string rkCliEscaped(const std::string& path);
