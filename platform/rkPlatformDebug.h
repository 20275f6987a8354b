#pragma once

// The debugger output channel: diagnostics nobody but a developer reads.
namespace rkPlatformDebug {
void output(const char* text);
}
