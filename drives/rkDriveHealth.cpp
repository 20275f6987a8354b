/*
 * Reads disk health through smartctl and reduces it to figures, a verdict and report texts. A
 * drive root leads to its volume's device, the device to its disks, and each disk to one smartctl
 * call whose JSON is parsed into a record. The call is passed in as a function, so the parsing
 * does not depend on how the text was obtained. A disk that yields no usable report keeps its
 * entry as "no health data", which is distinct from a problem.
 */
#include "drives/rkDriveHealth.h"

#include <nlohmann/json.hpp>

#include "common/rkUtilsFormat.h"
#include "platform/rkPlatformBlockDevice.h"
#include "platform/rkPlatformProgram.h"
#include "platform/rkPlatformVolume.h"

using nlohmann::json;

namespace {

// Gives no value for a missing field, a negative number, a fraction or a non-number, so callers
// can tell "not reported" from a reported 0.
std::optional<std::uint64_t> unsignedAt(const json& object, const json::json_pointer& pointer)
{
    if (!object.contains(pointer)) return std::nullopt;
    const json& value = object.at(pointer);
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    // Covers a non-negative number that is held as a signed integer, which the unsigned test above
    // does not accept.
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    return std::nullopt;
}

// A missing key and a value that is not a string both give an empty text, which the report
// functions take as "not told".
std::string textAt(const json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The raw value of an ATA attribute by its number.
std::optional<std::uint64_t> attribute(const json& report, int id)
{
    const json::json_pointer table("/ata_smart_attributes/table");
    if (!report.contains(table) || !report.at(table).is_array()) return std::nullopt;
    // The first row with the number decides: if its raw value is unusable the result is empty and
    // no later row is tried.
    for (const json& row : report.at(table))
        if (row.is_object() && row.value("id", -1) == id) return unsignedAt(row, json::json_pointer("/raw/value"));
    return std::nullopt;
}

// Adds a plain "s" for every count but 1: "0 pending sectors", "1 pending sector", "8 pending
// sectors".
std::string plural(std::uint64_t count, const char* what)
{
    return rkFormat("%llu %s%s", static_cast<unsigned long long>(count), what, count == 1 ? "" : "s");
}

}  // namespace

rkDriveHealth rkDriveHealth::fromSmartctlJson(const std::string& device, const std::string& text)
{
    rkDriveHealth health;
    health.device = device;
    // With exceptions switched off, unparsable text gives a discarded value. That is not an
    // object, so the record returns with just its device name filled in.
    const json report = json::parse(text, nullptr, false);
    if (!report.is_object()) return health;
    health.model = textAt(report, "model_name");
    health.serial = textAt(report, "serial_number");
    health.firmware = textAt(report, "firmware_version");
    // The pointer lookup comes first because indexing a const report with an absent key is not
    // allowed; the type test keeps get<bool>() from throwing.
    if (report.contains(json::json_pointer("/smart_status/passed")) && report["smart_status"]["passed"].is_boolean())
        health.selfAssessmentPassed = report["smart_status"]["passed"].get<bool>();
    health.powerOnHours = unsignedAt(report, json::json_pointer("/power_on_time/hours"));
    if (report.contains(json::json_pointer("/temperature/current")) &&
        report["temperature"]["current"].is_number_integer())
        health.temperatureC = report["temperature"]["current"].get<std::int64_t>();
    // These counters come from the ATA table and stay empty for a disk whose report has no such
    // table, as with NVMe.
    health.reallocatedSectors = attribute(report, 5);
    health.pendingSectors = attribute(report, 197);
    health.offlineUncorrectable = attribute(report, 198);
    const json::json_pointer nvme("/nvme_smart_health_information_log");
    if (report.contains(nvme)) {
        health.nvmeCriticalWarning = unsignedAt(report, nvme / "critical_warning");
        health.nvmeMediaErrors = unsignedAt(report, nvme / "media_errors");
        // The general power-on figure has precedence; the NVMe log fills in only when that one is
        // absent.
        if (!health.powerOnHours) health.powerOnHours = unsignedAt(report, nvme / "power_on_hours");
    }
    const json::json_pointer erc("/ata_sct_erc");
    if (report.contains(erc) && report.at(erc).is_object()) {
        const json& e = report.at(erc);
        // Counts as enabled only if both read and write are. Without this section the value stays
        // empty, and details() then says nothing about error recovery.
        health.ercEnabled =
            e.value(json::json_pointer("/read/enabled"), false) && e.value(json::json_pointer("/write/enabled"), false);
        health.ercReadDeciseconds = static_cast<std::uint32_t>(e.value(json::json_pointer("/read/deciseconds"), 0));
        health.ercWriteDeciseconds = static_cast<std::uint32_t>(e.value(json::json_pointer("/write/deciseconds"), 0));
    }
    // A report without a self-assessment or any counter is smartctl saying it could not ask.
    health.known = health.selfAssessmentPassed.has_value() || health.reallocatedSectors || health.pendingSectors ||
                   health.nvmeCriticalWarning;
    if (!health.known) return health;

    std::vector<std::string> reasons;
    // An empty optional does not equal false, so a disk that reported no self-assessment is not
    // taken for one that failed it.
    if (health.selfAssessmentPassed == false) reasons.push_back("SMART self-assessment FAILED");
    if (health.pendingSectors.value_or(0) > 0) reasons.push_back(plural(*health.pendingSectors, "pending sector"));
    if (health.offlineUncorrectable.value_or(0) > 0)
        reasons.push_back(plural(*health.offlineUncorrectable, "offline-uncorrectable sector"));
    if (health.nvmeCriticalWarning.value_or(0) != 0)
        reasons.push_back(
            rkFormat("NVMe critical warning 0x%02llx", static_cast<unsigned long long>(*health.nvmeCriticalWarning)));
    // Joins the reasons in the order they were tested: 8 pending and 1 offline-uncorrectable give
    // "8 pending sectors, 1 offline-uncorrectable sector". An empty text means no problem.
    // Reallocated sectors and NVMe media errors add no reason; they appear only in details().
    for (const auto& reason : reasons) health.problem += (health.problem.empty() ? "" : ", ") + reason;
    return health;
}

// `known` is tested first, since an empty `problem` would otherwise turn a disk without data into
// "OK".
std::string rkDriveHealth::verdict() const
{
    if (!known) return "no health data";
    return problem.empty() ? "OK" : "Problem (" + problem + ")";
}

std::string rkDriveHealth::summary() const
{
    if (!known) return "no health data";
    return (model.empty() ? std::string("unknown model") : model) + ": " + verdict();
}

// Each figure is written only if it was reported, so a reported 0 shows as "0 pending sectors"
// while an unreported one leaves no trace.
std::string rkDriveHealth::details() const
{
    if (!known) return device + ": no health data";
    std::string text = device + ": " + (model.empty() ? "unknown model" : model);
    if (!serial.empty()) text += ", serial " + serial;
    if (!firmware.empty()) text += ", firmware " + firmware;
    if (powerOnHours) text += rkFormat("; %llu hours", static_cast<unsigned long long>(*powerOnHours));
    if (reallocatedSectors) text += "; " + plural(*reallocatedSectors, "reallocated sector");
    if (pendingSectors) text += "; " + plural(*pendingSectors, "pending sector");
    if (offlineUncorrectable) text += "; " + plural(*offlineUncorrectable, "offline-uncorrectable sector");
    if (nvmeCriticalWarning)
        text += rkFormat("; critical warning 0x%02llx", static_cast<unsigned long long>(*nvmeCriticalWarning));
    if (nvmeMediaErrors) text += "; " + plural(*nvmeMediaErrors, "media error");
    if (temperatureC) text += rkFormat("; %lld °C", static_cast<long long>(*temperatureC));
    if (selfAssessmentPassed) text += *selfAssessmentPassed ? "; self-assessment PASSED" : "; self-assessment FAILED";
    // The times are stored in tenths of a second: 70 is printed as "7.0 s".
    if (ercEnabled)
        text += *ercEnabled ? rkFormat("; error recovery control %.1f s read, %.1f s write", ercReadDeciseconds / 10.0,
                                       ercWriteDeciseconds / 10.0)
                            : "; error recovery control disabled";
    return text;
}

namespace rkDriveHealthReader {

rkSmartctlCall systemSmartctl()
{
    return [](const std::vector<std::string>& arguments) -> std::optional<std::string> {
        const auto output = rkPlatformProgram::run(arguments, kTimeout);
        // A program that did not run to its own exit, for instance one that could not be started,
        // gives no text, and healthOfDevice then records the disk as unknown.
        if (output.ran != rkPlatformProgram::Ran::exited) return std::nullopt;
        return output.out;
    };
}

std::vector<rkDriveHealth> healthOfDevice(const std::string& device, const rkSmartctlCall& smartctl)
{
    std::vector<rkDriveHealth> health;
    for (const std::string& disk : rkPlatformBlockDevice::disksOf(device)) {
        // smartctl's exit code is a bit mask of what it found; the JSON says it all, so it is not
        // read. The device is one argument of its own, whatever its name.
        const auto out = smartctl({"smartctl", "--json", "--info", "--health", "--attributes", "--log=scterc", disk});
        rkDriveHealth unknown;
        unknown.device = disk;
        // Each disk gets an entry even if the call failed, so the list keeps the order and number
        // of the device's disks.
        health.push_back(out ? rkDriveHealth::fromSmartctlJson(disk, *out) : unknown);
    }
    return health;
}

// An empty list gives the same text as a single disk without data, so a device with no disks found
// also reads "no health data".
std::string summaryOf(const std::vector<rkDriveHealth>& disks)
{
    std::string text;
    for (const auto& disk : disks) text += (text.empty() ? "" : "; ") + disk.summary();
    return text.empty() ? "no health data" : text;
}

// Disks without a problem are left out, including those without data; an empty result means none
// reported one. Each entry names its device, since several disks can lie under one drive.
std::string problemOf(const std::vector<rkDriveHealth>& disks)
{
    std::string text;
    for (const auto& disk : disks)
        if (!disk.problem.empty()) text += (text.empty() ? "" : "; ") + disk.device + ": " + disk.problem;
    return text;
}

std::vector<rkDriveHealth> healthOf(const std::string& driveRoot, const rkSmartctlCall& smartctl)
{
    return healthOfDevice(rkPlatformVolume::volumeOf(driveRoot).device, smartctl);
}

}  // namespace rkDriveHealthReader
