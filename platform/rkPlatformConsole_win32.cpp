#include "platform/rkPlatformConsole.h"

#include <io.h>
#include <windows.h>

bool rkPlatformConsole::isTerminal(std::FILE* stream)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return false;
    ::SetConsoleOutputCP(CP_UTF8);
    // A console that cannot take the cursor sequences gets each second's lines one after another.
    return ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING | ENABLE_PROCESSED_OUTPUT) != 0;
}
