/*
 * Asks isatty about the stream's descriptor; no terminal mode is changed.
 */
#include "platform/rkPlatformConsole.h"

#include <unistd.h>

bool rkPlatformConsole::isTerminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) == 1;
}
