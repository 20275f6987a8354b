/*
 * Takes clock, processor and drive busy counters when the timed phase begins and compares them
 * with fresh readings when it ends. The processor verdict is made once for the whole run, then
 * combined with each drive's own idle time. The verdicts are stored with the drives, so begin must
 * come before end, and limited answers false until end has run.
 */
#include "runs/rkRunProcessorLimit.h"

#include <algorithm>

#include "platform/rkPlatformClock.h"
#include "platform/rkPlatformLoad.h"

void rkRunProcessorLimit::begin(const std::vector<std::string>& drivePaths)
{
    drives_.clear();
    for (const std::string& path : drivePaths) {
        Drive drive{path};
        drive.known = rkPlatformLoad::driveBusyMs(path, drive.busyMs);
        drives_.push_back(drive);
    }
    startMs_ = rkPlatformClock::monotonicMs();
    startCpuMs_ = rkPlatformLoad::processCpuMs();
}

void rkRunProcessorLimit::end(unsigned streamThreads)
{
    const std::int64_t phaseMs = rkPlatformClock::monotonicMs() - startMs_;
    const bool bound = processorBound(phaseMs, rkPlatformLoad::processCpuMs() - startCpuMs_,
                                      rkPlatformLoad::usableProcessors(), streamThreads);
    for (Drive& drive : drives_) {
        std::int64_t busyMs = 0;
        drive.limited = bound && drive.known && rkPlatformLoad::driveBusyMs(drive.path, busyMs) &&
                        driveHadTimeToSpare(phaseMs, busyMs - drive.busyMs);
    }
}

bool rkRunProcessorLimit::limited(std::size_t drive) const
{
    return drive < drives_.size() && drives_[drive].limited;
}

bool rkRunProcessorLimit::processorBound(std::int64_t phaseMs, std::int64_t cpuMs, unsigned processors,
                                         unsigned threads)
{
    // A thread runs on one processor at a time: one stream thread can keep only one busy.
    const unsigned usable = std::min(processors, threads);
    if (phaseMs < kShortestPhaseMs || usable == 0) return false;
    // With 8 processors, 2 threads and a 10000 ms phase, 2 processors count, so 0.85 * 2 * 10000 =
    // 17000 ms of processor time is enough.
    return static_cast<double>(cpuMs) >= kBusyProcessors * usable * static_cast<double>(phaseMs);
}

bool rkRunProcessorLimit::driveHadTimeToSpare(std::int64_t phaseMs, std::int64_t busyMs)
{
    // A negative difference means the drive's counter went backwards, so nothing can be concluded
    // from it.
    if (phaseMs < kShortestPhaseMs || busyMs < 0) return false;
    return static_cast<double>(busyMs) < kBusyDrive * static_cast<double>(phaseMs);
}
