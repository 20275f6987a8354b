#include "platform/rkPlatformLoad.h"

#include <windows.h>

namespace rkPlatformLoad {

std::int64_t processCpuMs()
{
    FILETIME created, exited, kernel, user;
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    const auto ms = [](const FILETIME& t) {
        const std::uint64_t hundredNs = static_cast<std::uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
        return static_cast<std::int64_t>(hundredNs / 10000);
    };
    return ms(kernel) + ms(user);
}

unsigned usableProcessors()
{
    const DWORD count = ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return count > 0 ? static_cast<unsigned>(count) : 1;
}

// A volume's busy time would need the performance counters of its disk; until then a run on
// Windows never puts its figures down to the processor.
bool driveBusyMs(const std::string&, std::int64_t&)
{
    return false;
}

}  // namespace rkPlatformLoad
