/*
 * Writes the fields that say where and when a report was made, and holds the text form of its
 * start time in both directions. isoTime and parseIsoTime are a pair: the parser accepts just the
 * fixed 29-character layout that the writer gives for a four-digit year, so a change to one needs
 * the same change in the other.
 */
#include "reports/rkReportOrigin.h"

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "runs/rkRunRecord.h"

namespace rkReportOrigin {

bool isRunId(const std::string& text)
{
    if (text.empty() || text.size() > kMaxRunIdBytes) return false;
    // Compares explicit ranges, so the answer doesn't depend on the locale and a byte outside
    // ASCII is refused.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == ':' || c == '-';
    });
}

std::string isoTime(const rkPlatformClock::LocalTime& t)
{
    // The sign is written on its own, from the offset itself, since the hours alone would lose it:
    // -30 minutes becomes "-00:30" and -90 becomes "-01:30".
    const int offset = std::abs(t.utcOffsetMinutes);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.milliseconds, t.utcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

bool parseIsoTime(const std::string& text, rkPlatformClock::LocalTime& time)
{
    // Exactly the form isoTime writes: fixed widths leave no second reading.
    if (text.size() != 29) return false;
    // Takes plain digits only, so a sign or a space inside a field fails. The length check above
    // keeps its indexes within the text.
    const auto digits = [&text](std::size_t at, std::size_t count, int& value) {
        value = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            value = value * 10 + (text[i] - '0');
        }
        return true;
    };
    const auto at = [&text](std::size_t i, char c) { return text[i] == c; };
    rkPlatformClock::LocalTime t{};
    int offsetHours = 0, offsetMinutes = 0;
    if (!digits(0, 4, t.year) || !at(4, '-') || !digits(5, 2, t.month) || !at(7, '-') || !digits(8, 2, t.day) ||
        !at(10, 'T') || !digits(11, 2, t.hour) || !at(13, ':') || !digits(14, 2, t.minute) || !at(16, ':') ||
        !digits(17, 2, t.second) || !at(19, '.') || !digits(20, 3, t.milliseconds) || !(at(23, '+') || at(23, '-')) ||
        !digits(24, 2, offsetHours) || !at(26, ':') || !digits(27, 2, offsetMinutes))
        return false;
    // Checks the day against its month and year, so 30 February is refused although each number is
    // in range by itself.
    const std::chrono::year_month_day date{std::chrono::year(t.year),
                                           std::chrono::month(static_cast<unsigned>(t.month)),
                                           std::chrono::day(static_cast<unsigned>(t.day))};
    // A second of 60 passes, as a leap second is written.
    if (!date.ok() || t.hour > 23 || t.minute > 59 || t.second > 60 || offsetHours > 23 || offsetMinutes > 59)
        return false;
    // The weekday isn't in the text and is worked out from the date, with Sunday as 0. This relies
    // on the date having passed the check above.
    t.dayOfWeek = static_cast<int>(std::chrono::weekday(std::chrono::sys_days(date)).c_encoding());
    t.utcOffsetMinutes = (offsetHours * 60 + offsetMinutes) * (at(23, '-') ? -1 : 1);
    // Assigned only once everything has passed, so a false result leaves the caller's time
    // untouched.
    time = t;
    return true;
}

void addJson(nlohmann::json& report, const rkRunRecord& record)
{
    const auto& stamp = record.stamp();
    report["schemaVersion"] = kSchemaVersion;
    report["tool"] = {{"name", kToolName}, {"version", stamp.version}};
    report["host"] = stamp.hostName;
    report["startedAt"] = isoTime(stamp.startedAt);
    report["commandLine"] = stamp.commandLine;
    // Left out when the run has no id, so a reader must not expect the key.
    if (!stamp.runId.empty()) report["runId"] = stamp.runId;
}

nlohmann::json volumeJson(const rkRunRecord& record, const std::string& drive)
{
    const rkRunRecord::PlannedDrive* planned = record.plannedDrive(drive);
    // A drive that isn't in the plan still gets the four volume keys, with the values of a default
    // Volume.
    const rkPlatformVolume::Volume volume = planned ? planned->volume : rkPlatformVolume::Volume();
    nlohmann::json object = {{"fileSystem", volume.fileSystem},
                             {"device", volume.device},
                             {"mountOptions", volume.mountOptions},
                             {"mountPoint", volume.mountPoint}};
    // A RAID's members each have their own; the health block lists them all.
    if (planned && planned->health.size() == 1 && planned->health.front().known) {
        object["model"] = planned->health.front().model;
        object["serial"] = planned->health.front().serial;
    }
    return object;
}

}  // namespace rkReportOrigin
