/*
 * Feeds fixed smartctl reports to the health code and compares the verdict, the details text and
 * the problem flag that come back. One table of cases drives both tests: the first parses each
 * report directly, the second passes the same reports to the health reader through a callback, so
 * smartctl itself is not run. The second also needs the real disks under the root file system and
 * is skipped where there are none. Texts are compared whole, so the order of their parts, the
 * plurals and the units count as behaviour here.
 */
#include "drives/rkDriveHealth.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/rkPlatformBlockDevice.h"
#include "platform/rkPlatformVolume.h"

namespace {

// smartctl --json reports, as smartmontools documents them, cut to the members the test reads.
const char* const kHealthySata = R"({
  "json_format_version": [1, 0], "smartctl": {"version": [7, 3], "exit_status": 0},
  "device": {"name": "/dev/sda", "type": "sat", "protocol": "ATA"},
  "model_name": "WDC WD40PURZ-85AKKY0", "serial_number": "WD-WX12D1234567", "firmware_version": "80.00A80",
  "smart_status": {"passed": true},
  "ata_smart_attributes": {"revision": 16, "table": [
    {"id": 5, "name": "Reallocated_Sector_Ct", "value": 200, "worst": 200, "thresh": 140, "raw": {"value": 0, "string": "0"}},
    {"id": 9, "name": "Power_On_Hours", "raw": {"value": 23456, "string": "23456"}},
    {"id": 197, "name": "Current_Pending_Sector", "raw": {"value": 0, "string": "0"}},
    {"id": 198, "name": "Offline_Uncorrectable", "raw": {"value": 0, "string": "0"}}]},
  "power_on_time": {"hours": 23456}, "temperature": {"current": 34},
  "ata_sct_erc": {"read": {"enabled": true, "deciseconds": 70}, "write": {"enabled": true, "deciseconds": 70}}
})";

// A reallocated count alone is no problem: 8 such sectors with nothing pending and a passed
// self-assessment still expect OK, and the count shows only in the details. Without an ata_sct_erc
// member the details say nothing about error recovery control.
const char* const kReallocatedEight = R"({
  "model_name": "ST4000VX007-2DT166", "serial_number": "ZDH1ABCD", "firmware_version": "CV11",
  "smart_status": {"passed": true},
  "ata_smart_attributes": {"table": [
    {"id": 5, "name": "Reallocated_Sector_Ct", "raw": {"value": 8, "string": "8"}},
    {"id": 197, "name": "Current_Pending_Sector", "raw": {"value": 0, "string": "0"}},
    {"id": 198, "name": "Offline_Uncorrectable", "raw": {"value": 0, "string": "0"}}]},
  "power_on_time": {"hours": 1200}, "temperature": {"current": 31}
})";

// One pending sector makes a problem even though smart_status passed. The count of 1 also checks
// the singular "1 pending sector", and the absent temperature must drop out of the details, not
// appear as 0.
const char* const kPendingOne = R"({
  "model_name": "ST4000VX007-2DT166", "serial_number": "ZDH1EFGH", "firmware_version": "CV11",
  "smart_status": {"passed": true},
  "ata_smart_attributes": {"table": [
    {"id": 5, "name": "Reallocated_Sector_Ct", "raw": {"value": 0, "string": "0"}},
    {"id": 197, "name": "Current_Pending_Sector", "raw": {"value": 1, "string": "1"}},
    {"id": 198, "name": "Offline_Uncorrectable", "raw": {"value": 0, "string": "0"}}]},
  "power_on_time": {"hours": 30100}
})";

// Two causes at once: the verdict joins them with a comma, self-assessment first, and does not
// name the 2040 reallocated sectors. The nonzero exit_status must not keep the report from being
// read. Hours and temperature are absent and are left out of the details.
const char* const kSelfAssessmentFailed = R"({
  "smartctl": {"exit_status": 8},
  "model_name": "TOSHIBA DT01ACA300", "serial_number": "X3G1234", "firmware_version": "MX6OABB0",
  "smart_status": {"passed": false},
  "ata_smart_attributes": {"table": [
    {"id": 5, "name": "Reallocated_Sector_Ct", "raw": {"value": 2040, "string": "2040"}},
    {"id": 197, "name": "Current_Pending_Sector", "raw": {"value": 0, "string": "0"}},
    {"id": 198, "name": "Offline_Uncorrectable", "raw": {"value": 16, "string": "16"}}]}
})";

// An NVMe report has no attribute table, so the details give the critical warning and the media
// errors in place of sector counts. The warning value 4 is written as 0x04, with two hex digits.
// The 2 media errors reach the details but not the verdict.
const char* const kNvmeCriticalWarning = R"({
  "device": {"name": "/dev/nvme0", "type": "nvme", "protocol": "NVMe"},
  "model_name": "Samsung SSD 970 EVO Plus 1TB", "serial_number": "S4EWNX0R123456", "firmware_version": "2B2QEXM7",
  "smart_status": {"passed": false, "nvme": {"value": 4}},
  "nvme_smart_health_information_log": {"critical_warning": 4, "temperature": 45, "available_spare": 100,
    "percentage_used": 3, "power_on_hours": 5321, "media_errors": 2},
  "temperature": {"current": 45}, "power_on_time": {"hours": 5321}
})";

// Well-formed JSON with neither a model nor a SMART status. It must end as "no health data", which
// is not a problem: the first test expects an empty problem for it.
const char* const kUsbBridgeWithoutSmart = R"({
  "json_format_version": [1, 0],
  "smartctl": {"version": [7, 3], "exit_status": 1,
    "messages": [{"string": "/dev/sdc: Unknown USB bridge [0x1234:0x5678 (0x100)]", "severity": "error"}]},
  "device": {"name": "/dev/sdc", "info_name": "/dev/sdc", "type": "scsi", "protocol": "SCSI"}
})";

// A present member with enabled false is told as "error recovery control disabled", unlike a
// missing member, which is passed over. Where it is enabled, deciseconds become seconds, so the
// healthy report's 70 reads 7.0 s.
const char* const kSctErcDisabled = R"({
  "model_name": "ST8000DM004-2CX188", "serial_number": "ZCT0XYZ1", "firmware_version": "0001",
  "smart_status": {"passed": true},
  "ata_smart_attributes": {"table": [
    {"id": 5, "name": "Reallocated_Sector_Ct", "raw": {"value": 0, "string": "0"}},
    {"id": 197, "name": "Current_Pending_Sector", "raw": {"value": 0, "string": "0"}},
    {"id": 198, "name": "Offline_Uncorrectable", "raw": {"value": 0, "string": "0"}}]},
  "power_on_time": {"hours": 77},
  "ata_sct_erc": {"read": {"enabled": false}, "write": {"enabled": false}}
})";

// The verdict is also the source of the expected problem flag: the first test derives it from the
// leading word "Problem", so a new row needs no separate flag but must keep that wording.
struct Case {
    const char* name;
    const char* json;
    const char* verdict;
    const char* details;
};

// The device in the details is the one the caller passes, not the one in the report: the healthy
// report names /dev/sda, yet its details begin with /dev/sdx. The last row is plain text, so input
// that does not parse has to give "no health data" as well.
const Case kCases[] = {
    {"healthy SATA", kHealthySata, "OK",
     "/dev/sdx: WDC WD40PURZ-85AKKY0, serial WD-WX12D1234567, firmware 80.00A80; 23456 hours; 0 reallocated sectors; "
     "0 pending sectors; 0 offline-uncorrectable sectors; 34 °C; self-assessment PASSED; error recovery control 7.0 s "
     "read, 7.0 s write"},
    {"reallocated 8", kReallocatedEight, "OK",
     "/dev/sdx: ST4000VX007-2DT166, serial ZDH1ABCD, firmware CV11; 1200 hours; 8 reallocated sectors; 0 pending "
     "sectors; 0 offline-uncorrectable sectors; 31 °C; self-assessment PASSED"},
    {"pending 1", kPendingOne, "Problem (1 pending sector)",
     "/dev/sdx: ST4000VX007-2DT166, serial ZDH1EFGH, firmware CV11; 30100 hours; 0 reallocated sectors; 1 pending "
     "sector; 0 offline-uncorrectable sectors; self-assessment PASSED"},
    {"self-assessment FAILED", kSelfAssessmentFailed,
     "Problem (SMART self-assessment FAILED, 16 offline-uncorrectable sectors)",
     "/dev/sdx: TOSHIBA DT01ACA300, serial X3G1234, firmware MX6OABB0; 2040 reallocated sectors; 0 pending sectors; "
     "16 offline-uncorrectable sectors; self-assessment FAILED"},
    {"NVMe critical warning", kNvmeCriticalWarning,
     "Problem (SMART self-assessment FAILED, NVMe critical warning 0x04)",
     "/dev/sdx: Samsung SSD 970 EVO Plus 1TB, serial S4EWNX0R123456, firmware 2B2QEXM7; 5321 hours; critical warning "
     "0x04; 2 media errors; 45 °C; self-assessment FAILED"},
    {"USB bridge without SMART", kUsbBridgeWithoutSmart, "no health data", "/dev/sdx: no health data"},
    {"SCT ERC disabled", kSctErcDisabled, "OK",
     "/dev/sdx: ST8000DM004-2CX188, serial ZCT0XYZ1, firmware 0001; 77 hours; 0 reallocated sectors; 0 pending "
     "sectors; 0 offline-uncorrectable sectors; self-assessment PASSED; error recovery control disabled"},
    {"not JSON at all", "smartctl: command failed", "no health data", "/dev/sdx: no health data"},
};

}  // namespace

TEST(rkDriveHealth, EachReportGivesItsHealthAndVerdict)
{
    for (const auto& c : kCases) {
        const rkDriveHealth health = rkDriveHealth::fromSmartctlJson("/dev/sdx", c.json);
        EXPECT_EQ(health.verdict(), c.verdict) << c.name;
        EXPECT_EQ(health.details(), c.details) << c.name;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. "OK" and "no health data" both give false, so an unreadable drive counts as
        // having no problem.
        const bool problem = std::string(c.verdict).rfind("Problem", 0) == 0;
        EXPECT_EQ(health.problem.empty(), !problem) << c.name;
        // For a list of one drive, the reader's joint answer has to agree with that drive's own
        // problem field.
        EXPECT_EQ(rkDriveHealthReader::problemOf({health}).empty(), !problem) << c.name;
    }
}

// Through the seam that stands for running smartctl: each disk under the device is asked with an
// argument vector of its own, the disk its last argument, and the answer judged as above. A disk
// smartctl could not be run for has no health data.
TEST(rkDriveHealth, TheDisksUnderADeviceAreAskedThroughTheSmartctlCall)
{
    const std::string device = rkPlatformVolume::volumeOf("/").device;
    // Several disks may lie under one device, so the checks below compare with the size of this
    // list and not with 1.
    const std::vector<std::string> disks = rkPlatformBlockDevice::disksOf(device);
    if (disks.empty()) GTEST_SKIP() << "the root file system lies on no block device here: " << device;
    for (const auto& c : kCases) {
        std::vector<std::vector<std::string>> calls;
        // The callback records each argument vector and gives the same report for whichever disk
        // is asked, so each disk must end with this case's verdict. It captures by reference, and
        // calls is made anew for each case, so no calls are left over from the one before.
        const auto health = rkDriveHealthReader::healthOfDevice(device, [&](const std::vector<std::string>& arguments) {
            calls.push_back(arguments);
            return std::optional<std::string>(c.json);
        });
        // These two stop the test on a mismatch because the loop below indexes both lists by the
        // disk's position.
        ASSERT_EQ(health.size(), disks.size()) << c.name;
        ASSERT_EQ(calls.size(), disks.size()) << c.name;
        for (std::size_t i = 0; i < disks.size(); ++i) {
            EXPECT_EQ(calls[i].front(), "smartctl");
            EXPECT_EQ(calls[i].back(), disks[i]);
            // The option is looked for anywhere in the vector: only the program name at the front
            // and the disk at the back have fixed places.
            EXPECT_NE(std::find(calls[i].begin(), calls[i].end(), "--json"), calls[i].end());
            EXPECT_EQ(health[i].device, disks[i]);
            EXPECT_EQ(health[i].verdict(), c.verdict) << c.name;
        }
    }
    // An empty optional is how the callback says that smartctl could not be run. Each disk still
    // has to get an entry, so that none vanishes from the result.
    const auto none = rkDriveHealthReader::healthOfDevice(
        device, [](const std::vector<std::string>&) { return std::optional<std::string>(); });
    ASSERT_EQ(none.size(), disks.size());
    // Position 0 means the summary begins with these words, while more may follow them. An empty
    // list must give exactly these words and nothing else.
    EXPECT_EQ(rkDriveHealthReader::summaryOf(none).find("no health data"), 0u);
    EXPECT_EQ(rkDriveHealthReader::summaryOf({}), "no health data");
}
