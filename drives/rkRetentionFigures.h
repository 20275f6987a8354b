#pragma once

#include <cstdint>
#include <string>

// How many days of recording a drive holds at its plan, against the days the installer wants
// kept. Capacity is counted in decimal units, as disks are sold: a camera of 2048 kbps writes
// 2048 × 1000 bits a second, and a GB is 10^9 bytes. The reserve the recorder leaves free is the
// tool's 2048 MB of 2^20 bytes.
struct rkRetentionFigures {
    static constexpr std::uint32_t kMinDays = 1;
    static constexpr std::uint32_t kMaxDays = 3650;

    std::uint32_t days = 0;  // wanted; 0: the plan asks for none and nothing else is set
    double neededGB = 0.0;   // cameras × bitrate × 86400 × days / 8, in GB
    double driveGB = 0.0;    // the file system's size, in GB
    double heldDays = 0.0;   // what the drive holds less the reserve, at this plan
    bool ok = false;         // heldDays reaches days

    static double bytesPerDay(std::uint32_t cameras, std::uint32_t bitrateKbps);
    static rkRetentionFigures of(std::uint32_t cameras, std::uint32_t bitrateKbps, std::uint32_t days,
                                 std::uint64_t driveBytes);

    bool asked() const { return days > 0; }
    // "Retention OK" or "Retention short: holds 12.3 of 30 days". The days held are cut, never
    // rounded up, so that a drive a few hours short never reads as holding the days it lacks.
    std::string verdict() const;
    // "30 days need 2654.208 GB (2.654 TB); the drive holds 41.2 days (4000.787 GB less the 2048 MB reserve)"
    std::string figures() const;
    // The days held as the verdict shows them: one decimal, cut.
    double shownHeldDays() const;
};
