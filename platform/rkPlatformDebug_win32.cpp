/*
 * Passes the text unchanged to the debugger through OutputDebugStringA.
 */
#include "platform/rkPlatformDebug.h"

#include <windows.h>

namespace rkPlatformDebug {
void output(const char* text)
{
    ::OutputDebugStringA(text);
}
}  // namespace rkPlatformDebug
