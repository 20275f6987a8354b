/*
 * Asks Windows for the machine's DNS host name and returns it as UTF-8, or an empty string on
 * failure.
 */
#include "platform/rkPlatformHost.h"

#include <windows.h>

#include "platform/rkPlatformWin32_win32.h"

std::string rkPlatformHost::hostName()
{
    wchar_t name[256];
    DWORD length = 256;
    if (!::GetComputerNameExW(ComputerNameDnsHostname, name, &length)) return {};
    return rkPlatformWin32::utf8({name, length});
}
