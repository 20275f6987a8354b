#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What a disk says of its own health through smartctl's JSON (smartmontools): identity, age,
// sector counts, temperature, its self-assessment and error-recovery control, and the verdict the
// test draws from them. A disk that says nothing (no smartctl, no SMART, a USB bridge that hides
// it, a loop device) has no health data, which is never a problem.
struct rkDriveHealth {
    std::string device;  // the disk asked: /dev/sda
    bool known = false;  // false: "no health data"
    std::string model, serial, firmware;
    std::optional<std::uint64_t> powerOnHours;
    std::optional<std::uint64_t> reallocatedSectors, pendingSectors, offlineUncorrectable;
    std::optional<std::uint64_t> nvmeCriticalWarning, nvmeMediaErrors;
    std::optional<std::int64_t> temperatureC;
    std::optional<bool> selfAssessmentPassed;
    // SCT error-recovery control where the disk reports it: enabled, and its limits in tenths of
    // a second.
    std::optional<bool> ercEnabled;
    std::uint32_t ercReadDeciseconds = 0, ercWriteDeciseconds = 0;
    // Why the disk is a problem; empty when it is not.
    std::string problem;

    // From smartctl's --json output for the device; a text that is no such report tells nothing.
    static rkDriveHealth fromSmartctlJson(const std::string& device, const std::string& json);

    // "no health data", "OK", or "Problem (2 pending sectors)".
    std::string verdict() const;
    // The model and the verdict, as the drive list shows them: "WDC WD40PURZ: OK".
    std::string summary() const;
    // The figures in one line: "WDC WD40PURZ, serial WD-1234, firmware 80.00A80; 23456 hours; ...".
    std::string details() const;
};

// How smartctl is run: the argument vector and a time limit, giving its standard output or
// nothing when it could not be run or ran out of time. Tests put fixtures in its place.
using rkSmartctlCall = std::function<std::optional<std::string>(const std::vector<std::string>& arguments)>;

namespace rkDriveHealthReader {

inline constexpr auto kTimeout = std::chrono::seconds(10);

// smartctl run as a process with kTimeout; not installed, or out of time: nothing.
rkSmartctlCall systemSmartctl();
// The health of each disk under the drive's mounted device (one for a plain partition, every
// member of a RAID); none where the drive lies on no local block device.
std::vector<rkDriveHealth> healthOf(const std::string& driveRoot, const rkSmartctlCall& smartctl);
// The same for a device already known (/dev/sdb1).
std::vector<rkDriveHealth> healthOfDevice(const std::string& device, const rkSmartctlCall& smartctl);
// The disks' summaries joined, or "no health data" for a drive of none.
std::string summaryOf(const std::vector<rkDriveHealth>& disks);
// Every disk's problem, "/dev/sda: 2 pending sectors", joined; empty when none has one.
std::string problemOf(const std::vector<rkDriveHealth>& disks);

}  // namespace rkDriveHealthReader
