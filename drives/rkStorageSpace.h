#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "drives/rkTestMode.h"

class rkDriveConfig;

// The throughput a drive's cameras need, what a test will write there, and the removal of old
// test data.
namespace rkStorageSpace {

// MB/s that all cameras of the drive need, plus 10 %. The factor is the single-precision 1.1
// widened to double (1.10000002384...), not the double 1.1: every expected rate shown, reported
// and judged is computed with it.
double expectedThroughputMBps(const rkDriveConfig& config);

// Free MB on the drive that the calling user may use; 0.0 when the drive cannot tell.
double availableMB(const std::string& driveRoot);

// Removes the drive's test-data folder: 1 when nothing of it is left (at most a real, empty folder
// of the drive's own file system), -1 when something stays.
int removeTestData(const rkDriveConfig& config);

// The longest root under which every file a test makes can still be removed by the next one: the
// deepest path of the test data (the last camera's stream, a file of the last minute of a year)
// stays within rkUtilsFileSystem::kMaxPathLength.
std::size_t longestUsableRoot();

// Compares the free space of the drive with what a test of that length and mode writes plus the
// reserve (nothing for an ignored drive). Both outputs are always written; -1 when the space does
// not suffice, else 1.
int checkStorageSpace(const rkDriveConfig& config, std::uint32_t minutes, rkTestMode mode, double& requiredMB,
                      double& availableMB);

}  // namespace rkStorageSpace
