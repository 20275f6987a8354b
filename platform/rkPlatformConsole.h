#pragma once

#include <cstdio>

// The text console a program may write to.
namespace rkPlatformConsole {
// Whether stream is a terminal that takes UTF-8 and the cursor sequences that redraw a table
// ("\x1b[nA", "\x1b[J"); on Windows this switches the console to both first.
bool isTerminal(std::FILE* stream);
}  // namespace rkPlatformConsole
