#include "platform/rkPlatformLoad.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <thread>

namespace rkPlatformLoad {

std::int64_t processCpuMs()
{
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    const auto ms = [](const timeval& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1000 + static_cast<std::int64_t>(t.tv_usec) / 1000;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

unsigned usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? all : 1;
}

bool driveBusyMs(const std::string& path, std::int64_t& busyMs)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    // Major 0: no block device of its own (tmpfs, NFS, btrfs and other file systems over several).
    const unsigned major = ::major(st.st_dev), minor = ::minor(st.st_dev);
    if (major == 0) return false;
    // A disk's or a partition's statistics; the tenth field is the time with requests in flight.
    std::ifstream stat("/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor) + "/stat");
    std::int64_t fields[10];
    for (std::int64_t& field : fields)
        if (!(stat >> field)) return false;
    busyMs = fields[9];
    return true;
}

}  // namespace rkPlatformLoad
