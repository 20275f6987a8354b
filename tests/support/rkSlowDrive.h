#pragma once

#include <cstdint>

// A drive slower than memory, for tests without root: every wait of the write-behind for written
// data to reach the drive takes as long as a drive storing `bytesPerSecond` would, one wait after
// another, so data handed to the drive lies in memory for a while before the drive has it. What the
// drive holds so far is stored(); a rate that counts more than that counted memory. One at a time;
// removes its hook when it goes.
class rkSlowDrive {
public:
    explicit rkSlowDrive(double bytesPerSecond);
    ~rkSlowDrive();
    rkSlowDrive(const rkSlowDrive&) = delete;
    rkSlowDrive& operator=(const rkSlowDrive&) = delete;

    // The bytes this drive has taken: those of every wait that has ended.
    std::uint64_t stored() const;
};
