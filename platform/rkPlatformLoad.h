#pragma once

#include <cstdint>
#include <string>

// How busy this process's processors and a drive have been: enough for a run to tell whether the
// processor, not the drive, held its streams back.
namespace rkPlatformLoad {

// Processor time of all the process's threads, user and system, in milliseconds.
std::int64_t processCpuMs();
// Processors this process may run on; at least 1.
unsigned usableProcessors();
// Milliseconds during which the block device that holds path had requests in flight, counted by
// the device since it appeared. False where that is not known: a network share, a RAM disk, a
// file system over several devices, and Windows, which keeps no such count per volume.
bool driveBusyMs(const std::string& path, std::int64_t& busyMs);

}  // namespace rkPlatformLoad
