#include "reports/rkReportReader.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <type_traits>

#include "drives/rkDriveConfig.h"
#include "drives/rkDriveFill.h"
#include "drives/rkTestModeNames.h"
#include "drives/rkTestPlan.h"
#include "runs/rkHeadroomSearch.h"
#include "reports/rkRecordingReport.h"
#include "reports/rkReportJson.h"
#include "reports/rkReportField.h"
#include "reports/rkReportOrigin.h"
#include "runs/rkRunOutcome.h"
#include "runs/rkRunVerdict.h"

std::string rkReadReport::json() const
{
    return recording ? rkRecordingReport::json(record, settings, recorded) : rkReportJson::text(record);
}

namespace rkReportReader {
namespace {

using Field = rkReportField;

// What a real run can produce, so that no damaged file can make a page or a site JSON without
// end, or a figure the drive could never have given. Counts and settings take the product's own
// limits; the longest test is the longest duration the command line and the window offer.
constexpr std::uint32_t kMaxMinutes = 60;
constexpr std::uint32_t kMaxSeconds = kMaxMinutes * 60;
// A series holds a sample for each second of the phase and one for its close.
constexpr std::uint32_t kClosingSamples = 1;
constexpr std::size_t kMaxDrives = rkTestPlan::kMaxDrives;
// The disks under one drive: a RAID of many members, still far fewer.
constexpr std::size_t kMaxDisks = 1024;
// Rates: ten TB/s, far beyond any drive or array; a need is at most kMaxCameras at kMaxBitrateKbps.
constexpr double kMaxMBps = 1e7;
// Sizes in MB and GB: an exabyte.
constexpr double kMaxMB = 1e12;
constexpr double kMaxGB = 1e9;
// Days a drive holds: an exabyte at the lowest bitrate is a few billion days.
constexpr double kMaxHeldDays = 1e12;
// Lateness and stalls: a day, where the longest run and its stop take little more than an hour.
constexpr double kMaxMs = 24.0 * 3600 * 1000;
// Frames of one drive or one playback: every camera at the highest rate through the longest run.
constexpr std::uint64_t kMaxFrames =
    std::uint64_t{rkDriveConfig::kMaxCameras} * rkRecordingRun::kMaxFps * (kMaxSeconds + kClosingSamples);
constexpr std::uint32_t kMaxFramesPerSecond = rkDriveConfig::kMaxCameras * rkRecordingRun::kMaxFps;
// Bytes of one camera: twenty hours at the highest bitrate.
constexpr double kMaxBytesPerCamera = 1e12;
constexpr std::uint64_t kMaxWholeBytesPerCamera = 1'000'000'000'000ull;
constexpr std::uint32_t kMaxHeadroomStepSeconds = 60;
// A run's reasons: the way it ended, and a few for each drive (its directions or recording and
// playback, a change, its health, retention and fill).
constexpr std::size_t kMaxReasons = 1 + kMaxDrives * 8;

int hexDigit(char c, const Field& field)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw Error(field.path() + ": not hex");
}

// The exact bytes of a path: its hex where the report carries them, else its text.
std::string pathOf(const Field& object)
{
    if (!object.has("driveHex")) return object.at("drive").text();
    const Field field = object.at("driveHex");
    const std::string hex = field.text();
    if (hex.size() % 2 != 0) throw Error(field.path() + ": not hex");
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(hexDigit(hex[i], field) * 16 + hexDigit(hex[i + 1], field)));
    return bytes;
}

rkTestMode modeOf(const std::string& mode)
{
    if (mode == "record") return rkTestMode::write;
    if (const auto known = rkTestModeNames::fromKey(mode)) return *known;
    throw Error("mode: \"" + mode + "\" is no mode of a test");
}

template <typename T>
void optional(const Field& object, const char* key, std::optional<T>& value)
{
    if (!object.has(key)) return;
    if constexpr (std::is_same_v<T, bool>)
        value = object.at(key).flag();
    else
        value = object.at(key).number(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
}

rkDriveHealth diskOf(const Field& disk)
{
    rkDriveHealth health;
    health.device = disk.at("device").text();
    // Only a disk that told its identity carries one.
    health.known = disk.has("model");
    if (!health.known) return health;
    health.model = disk.at("model").text();
    health.serial = disk.at("serial").text();
    health.firmware = disk.at("firmware").text();
    // What smartctl read off the disk, whatever it was: a disk may tell odd figures of itself.
    optional(disk, "powerOnHours", health.powerOnHours);
    optional(disk, "reallocatedSectors", health.reallocatedSectors);
    optional(disk, "pendingSectors", health.pendingSectors);
    optional(disk, "offlineUncorrectableSectors", health.offlineUncorrectable);
    optional(disk, "nvmeCriticalWarning", health.nvmeCriticalWarning);
    optional(disk, "nvmeMediaErrors", health.nvmeMediaErrors);
    optional(disk, "temperatureC", health.temperatureC);
    optional(disk, "selfAssessmentPassed", health.selfAssessmentPassed);
    optional(disk, "errorRecoveryControlEnabled", health.ercEnabled);
    health.problem = disk.has("problem") ? disk.at("problem").text() : std::string();
    return health;
}

std::string reasonOf(const Field& object)
{
    return object.has("reason") ? object.at("reason").text() : std::string();
}

double mbpsOf(const Field& object, const char* key)
{
    return object.at(key).number(0.0, kMaxMBps);
}

double msOf(const Field& object, const char* key)
{
    return object.at(key).number(0.0, kMaxMs);
}

// The lateness percentiles a recording and its playback report alike.
template <typename Figures>
void readLateness(const Field& lateness, Figures& figures)
{
    figures.latenessP50Ms = msOf(lateness, "p50");
    figures.latenessP99Ms = msOf(lateness, "p99");
    figures.latenessP999Ms = msOf(lateness, "p999");
    figures.latenessMaxMs = msOf(lateness, "max");
}

rkThroughputRun::Direction directionOf(const Field& drive, const char* name)
{
    rkThroughputRun::Direction direction;
    if (!drive.has(name)) return direction;
    const Field d = drive.at(name);
    direction.measured = true;
    direction.currentMBps = mbpsOf(d, "currentMBps");
    direction.averageMBps = mbpsOf(d, "averageMBps");
    direction.sustainedMBps = mbpsOf(d, "sustainedMBps");
    direction.ok = d.at("verdict").text() == "OK";
    direction.reason = reasonOf(d);
    return direction;
}

std::vector<rkRunRecord::Sample> samplesOf(const Field& drive, std::uint32_t seconds)
{
    const auto series = [&](const char* name) {
        return drive.has(name) ? drive.at(name).at("samples").items(seconds + kClosingSamples) : std::vector<Field>();
    };
    const std::vector<Field> write = series("write");
    const std::vector<Field> read = series("read");
    std::vector<rkRunRecord::Sample> samples;
    for (std::size_t i = 0; i < std::max(write.size(), read.size()); ++i) {
        rkRunRecord::Sample sample;
        const auto take = [&](const std::vector<Field>& entries, rkThroughputRun::Direction& direction) {
            if (i >= entries.size()) return;
            sample.second = entries[i].at("second").number<std::uint32_t>(1, seconds + kClosingSamples);
            direction.currentMBps = mbpsOf(entries[i], "currentMBps");
            direction.averageMBps = mbpsOf(entries[i], "averageMBps");
        };
        take(write, sample.write);
        take(read, sample.read);
        samples.push_back(sample);
    }
    return samples;
}

rkRecordingRun::Playback playbackOf(const Field& p)
{
    rkRecordingRun::Playback playback;
    playback.streams = p.at("streams").number<std::uint32_t>(1, rkRecordingRun::kMaxPlayback);
    const Field frames = p.at("frames");
    playback.framesDue = frames.at("due").number<std::uint64_t>(0, kMaxFrames);
    playback.framesPlayed = frames.at("played").number<std::uint64_t>(0, kMaxFrames);
    playback.framesLate = frames.at("late").number<std::uint64_t>(0, kMaxFrames);
    readLateness(p.at("latenessMs"), playback);
    playback.ok = p.at("verdict").text() == "OK";
    playback.reason = reasonOf(p);
    return playback;
}

rkRecordingRun::Headroom headroomOf(const Field& h)
{
    rkRecordingRun::Headroom headroom;
    headroom.searched = true;
    headroom.result.cameras = h.at("cameras").number<std::uint32_t>(0, rkDriveConfig::kMaxCameras);
    headroom.text = h.at("text").text();
    headroom.stepSeconds = h.at("stepSeconds").number<std::uint32_t>(1, kMaxHeadroomStepSeconds);
    headroom.result.openEnded = h.at("openEnded").flag();
    headroom.result.stopped = h.at("stopped").flag();
    headroom.result.failure = reasonOf(h);
    for (const Field& step : h.at("steps").items(rkHeadroomSearch::kMaxSteps))
        headroom.result.steps.push_back(
            {step.at("cameras").number<std::uint32_t>(1, rkDriveConfig::kMaxCameras), step.at("dropped").flag()});
    return headroom;
}

rkRecordingRun::Drive recordedOf(const Field& drive, int srNo, std::uint32_t seconds)
{
    rkRecordingRun::Drive d;
    d.srNo = srNo;
    d.drive = pathOf(drive);
    d.cameras = drive.at("cameras").number(rkDriveConfig::kMinCameras, rkDriveConfig::kMaxCameras);
    d.bitrateKbps = drive.at("bitrateKbps").number(rkDriveConfig::kMinBitrateKbps, rkDriveConfig::kMaxBitrateKbps);
    d.expectedMBps = mbpsOf(drive, "expectedMBps");
    const Field r = drive.at("record");
    const Field frames = r.at("frames");
    d.framesDue = frames.at("due").number<std::uint64_t>(0, kMaxFrames);
    d.framesWritten = frames.at("written").number<std::uint64_t>(0, kMaxFrames);
    d.framesDropped = frames.at("dropped").number<std::uint64_t>(0, kMaxFrames);
    d.framesLate = frames.at("late").number<std::uint64_t>(0, kMaxFrames);
    d.framesWaiting = frames.at("waiting").number<std::uint64_t>(0, kMaxFrames);
    readLateness(r.at("latenessMs"), d);
    d.longestStallMs = msOf(r, "longestStallMs");
    d.longestStallAtMs = msOf(r, "longestStallAtMs");
    const Field bytes = r.at("bytesPerCamera");
    d.expectedBytesPerCamera = bytes.at("expected").number(0.0, kMaxBytesPerCamera);
    d.lowestBytesPerCamera = bytes.at("lowest").number<std::uint64_t>(0, kMaxWholeBytesPerCamera);
    d.highestBytesPerCamera = bytes.at("highest").number<std::uint64_t>(0, kMaxWholeBytesPerCamera);
    d.ok = r.at("verdict").text() == "OK";
    d.reason = reasonOf(r);
    for (const Field& sample : r.at("samples").items(seconds + kClosingSamples)) {
        d.worstLatenessMsBySecond.push_back(msOf(sample, "worstLatenessMs"));
        d.droppedBySecond.push_back(sample.at("droppedFrames").number<std::uint32_t>(0, kMaxFramesPerSecond));
    }
    if (drive.has("playback")) d.playback = playbackOf(drive.at("playback"));
    if (drive.has("headroom")) d.headroom = headroomOf(drive.at("headroom"));
    return d;
}

// The plan as far as the report tells it: every drive that took part or was checked, in the order
// of the blocks that list the plan's drives, with what each block holds of it.
std::vector<rkRunRecord::PlannedDrive> planOf(const Field& report)
{
    std::vector<rkRunRecord::PlannedDrive> plan;
    const auto drive = [&plan](const std::string& name) -> rkRunRecord::PlannedDrive& {
        for (auto& planned : plan)
            if (planned.drive == name) return planned;
        plan.emplace_back().drive = name;
        return plan.back();
    };
    const auto entries = [&report](const char* key) {
        return report.has(key) ? report.at(key).items(kMaxDrives) : std::vector<Field>();
    };
    for (const Field& entry : entries("health")) {
        auto& planned = drive(pathOf(entry));
        for (const Field& disk : entry.at("disks").items(kMaxDisks)) planned.health.push_back(diskOf(disk));
    }
    for (const Field& entry : report.at("drives").items(kMaxDrives)) {
        auto& planned = drive(pathOf(entry));
        planned.cameras = entry.at("cameras").number(rkDriveConfig::kMinCameras, rkDriveConfig::kMaxCameras);
        planned.bitrateKbps =
            entry.at("bitrateKbps").number(rkDriveConfig::kMinBitrateKbps, rkDriveConfig::kMaxBitrateKbps);
        planned.expectedMBps = mbpsOf(entry, "expectedMBps");
        const Field volume = entry.at("volume");
        planned.volume.fileSystem = volume.at("fileSystem").text();
        planned.volume.device = volume.at("device").text();
        planned.volume.mountOptions = volume.at("mountOptions").text();
        planned.volume.mountPoint = volume.at("mountPoint").text();
    }
    for (const Field& entry : entries("fill"))
        drive(pathOf(entry)).percentFull = entry.at("percentFull").number(0.0, 100.0);
    for (const Field& entry : entries("retention")) {
        rkRetentionFigures& r = drive(pathOf(entry)).retention;
        r.days = entry.at("days").number(rkRetentionFigures::kMinDays, rkRetentionFigures::kMaxDays);
        r.neededGB = entry.at("neededGB").number(0.0, kMaxGB);
        r.driveGB = entry.at("driveGB").number(0.0, kMaxGB);
        r.heldDays = entry.at("heldDays").number(0.0, kMaxHeldDays);
        r.ok = entry.at("verdict").text() == "Retention OK";
    }
    return plan;
}

rkRunRecord::Stamp stampOf(const Field& report)
{
    rkRunRecord::Stamp stamp;
    stamp.version = report.at("tool").at("version").text();
    stamp.hostName = report.at("host").text(kMaxHostNameBytes);
    const std::string startedAt = report.at("startedAt").text();
    if (!rkReportOrigin::parseIsoTime(startedAt, stamp.startedAt))
        throw Error("startedAt: \"" + startedAt + "\" is no time of the form 2026-12-16T22:15:03.250+01:00");
    for (const Field& argument : report.at("commandLine").items(std::numeric_limits<std::size_t>::max()))
        stamp.commandLine.push_back(argument.text());
    if (report.has("runId")) {
        stamp.runId = report.at("runId").text(rkReportOrigin::kMaxRunIdBytes);
        if (!rkReportOrigin::isRunId(stamp.runId)) throw Error("runId: \"" + stamp.runId + "\" is no run id");
    }
    return stamp;
}

// How far the run got, from a report that says it (version 3 on); one of version 2 does not, and is
// read as it always was: complete when it has a result. The words must fit what the rest of the
// report tells: a report with no timed phase cannot have been complete.
void readCompletion(const Field& report, rkRunRecord& record)
{
    if (report.at("schemaVersion").number<std::int64_t>(0, rkReportOrigin::kSchemaVersion) < 3) return;
    const std::string text = report.at("outcome").text(64);
    const std::optional<rkRunOutcome> outcome = rkRunOutcome::parse(text);
    if (!outcome) throw Error("outcome: \"" + text + "\" is no outcome of a test");
    const auto secondsRun = report.at("secondsRun").number<std::uint32_t>(0, kMaxSeconds);
    const bool ran = record.timedPhaseRan();
    if (ran && outcome->kind() == rkRunOutcome::Kind::aborted) record.noteStoppedAfter(secondsRun);
    if (record.outcome().field() != outcome->field())
        throw Error("outcome: \"" + text + "\" does not fit a report " +
                    (ran ? "of a timed phase" : "that ended before its timed phase"));
}

// The drives found swapped during the test. A report of version 4 on names them among its reasons;
// an older one only in each such drive's reason.
std::vector<std::string> changedDrivesOf(const Field& report, const rkReadReport& read)
{
    std::vector<std::string> changed;
    if (report.at("schemaVersion").number<std::int64_t>(0, rkReportOrigin::kSchemaVersion) >= 4) {
        for (const Field& reason : report.at("reasons").items(kMaxReasons)) {
            rkRunVerdict::Kind kind;
            if (rkRunVerdict::parseKind(reason.at("kind").text(64), kind) && kind == rkRunVerdict::Kind::driveChanged)
                changed.push_back(pathOf(reason));
        }
        return changed;
    }
    for (const auto& row : read.record.judged())
        if (row.write.reason == rkThroughputRun::kChangedReason || row.read.reason == rkThroughputRun::kChangedReason)
            changed.push_back(row.drive);
    for (const auto& drive : read.recorded)
        if (drive.reason == rkThroughputRun::kChangedReason) changed.push_back(drive.drive);
    return changed;
}

// The overall verdict a report of version 4 on states must be the one its own figures give: a
// verdict edited by hand, or a figure changed under it, is refused rather than shown as the run's.
void checkVerdict(const Field& report, const rkReadReport& read)
{
    if (report.at("schemaVersion").number<std::int64_t>(0, rkReportOrigin::kSchemaVersion) < 4) return;
    const rkRunVerdict verdict = rkRunVerdict::of(read.record, read.recorded);
    const std::string text = report.at("verdict").text(64);
    rkRunVerdict::Level level;
    if (!rkRunVerdict::parseLevel(text, level)) throw Error("verdict: \"" + text + "\" is no verdict of a run");
    std::vector<rkRunVerdict::Reason> reasons;
    for (const Field& reason : report.at("reasons").items(kMaxReasons)) {
        const std::string kindText = reason.at("kind").text(64);
        rkRunVerdict::Kind kind;
        if (!rkRunVerdict::parseKind(kindText, kind))
            throw Error(reason.at("kind").path() + ": \"" + kindText + "\" is no kind of reason");
        reasons.push_back({kind, reason.has("drive") ? pathOf(reason) : std::string(), reason.at("text").text()});
    }
    // A reason's text is written with U+FFFD for each byte of a name that is no UTF-8: the texts are
    // compared as written.
    const auto asWritten = [](const std::string& text) {
        return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    const auto sameReasons = [&] {
        if (reasons.size() != verdict.reasons().size()) return false;
        for (std::size_t i = 0; i < reasons.size(); ++i) {
            const rkRunVerdict::Reason& own = verdict.reasons()[i];
            if (reasons[i].kind != own.kind || reasons[i].drive != own.drive ||
                asWritten(reasons[i].text) != asWritten(own.text))
                return false;
        }
        return true;
    };
    if (level != verdict.level() || !sameReasons())
        throw Error("verdict: \"" + text + "\" and its reasons do not fit the report's own figures, which say \"" +
                    verdict.summary() + "\"");
}

rkReadReport readJson(const nlohmann::json& json)
{
    if (!json.is_object()) throw Error("not a report: the JSON is no object");
    const Field report(json, "");
    if (!report.has("schemaVersion"))
        throw Error("no schemaVersion: a report of an older korvel-stt, which this one does not read");
    const nlohmann::json& version = json.at("schemaVersion");
    if (!version.is_number_integer() || version.get<std::int64_t>() < rkReportOrigin::kOldestSchemaVersionRead ||
        version.get<std::int64_t>() > rkReportOrigin::kSchemaVersion)
        throw Error("schemaVersion " + version.dump() + ": this korvel-stt reads " +
                    std::to_string(rkReportOrigin::kOldestSchemaVersionRead) + " to " +
                    std::to_string(rkReportOrigin::kSchemaVersion));
    if (report.at("tool").at("name").text() != rkReportOrigin::kToolName)
        throw Error("not a report of " + std::string(rkReportOrigin::kToolName));

    const std::string mode = report.at("mode").text();
    const std::uint32_t seconds = report.at("seconds").number<std::uint32_t>(1, kMaxSeconds);
    rkReadReport read(rkRunRecord(modeOf(mode), report.at("minutes").number<std::uint32_t>(1, kMaxMinutes), seconds,
                                  stampOf(report)));
    read.recording = mode == "record";
    rkRunRecord& record = read.record;
    for (const Field& v : report.at("validation").items(kMaxDrives))
        record.addValidation(pathOf(v), v.at("availableMB").number(0.0, kMaxMB),
                             v.at("requiredMB").number(0.0, kMaxMB));
    record.restorePlan(planOf(report));
    if (report.has("fillPercent")) {
        std::map<std::string, double> percentFull;
        for (const auto& planned : record.plan())
            if (planned.percentFull >= 0.0) percentFull[planned.drive] = planned.percentFull;
        record.noteFill(report.at("fillPercent").number<std::uint32_t>(1, rkDriveFill::kMaxPercent), percentFull);
    }
    if (report.has("validationFailure")) {
        const Field failure = report.at("validationFailure");
        record.noteValidationFailure(pathOf(failure), failure.at("reason").text());
    }

    std::vector<rkThroughputRun::Row> judged;
    int srNo = 0;
    const std::vector<Field> drives = report.at("drives").items(kMaxDrives);
    for (const Field& entry : drives) {
        ++srNo;
        if (read.recording) {
            read.recorded.push_back(recordedOf(entry, srNo, seconds));
            continue;
        }
        rkThroughputRun::Row row;
        row.srNo = srNo;
        row.drive = pathOf(entry);
        row.cameras = entry.at("cameras").number(rkDriveConfig::kMinCameras, rkDriveConfig::kMaxCameras);
        row.bitrateKbps =
            entry.at("bitrateKbps").number(rkDriveConfig::kMinBitrateKbps, rkDriveConfig::kMaxBitrateKbps);
        row.expectedMBps = mbpsOf(entry, "expectedMBps");
        row.write = directionOf(entry, "write");
        row.read = directionOf(entry, "read");
        record.restoreSamples(row.drive, samplesOf(entry, seconds));
        judged.push_back(row);
    }
    if (read.recording) {
        read.settings.fps = report.at("fps").number(rkRecordingRun::kMinFps, rkRecordingRun::kMaxFps);
        read.settings.bufferMs =
            report.at("bufferMs").number(rkRecordingRun::kMinBufferMs, rkRecordingRun::kMaxBufferMs);
        read.settings.playback = report.at("playback").number<std::uint32_t>(0, rkRecordingRun::kMaxPlayback);
        read.settings.seconds = record.seconds();
    }
    const std::string result = report.at("result").text();
    const bool ran = !drives.empty();
    const rkRunOutcome outcome = ran              ? rkRunOutcome::complete()
                                 : result.empty() ? rkRunOutcome::aborted()
                                                  : rkRunOutcome::failedValidation(result);
    record.restoreEnd(judged, report.at("status").text(), report.at("progress").text(), result, outcome);
    readCompletion(report, record);
    record.noteChangedDrives(changedDrivesOf(report, read));
    checkVerdict(report, read);
    return read;
}

}  // namespace

rkReadReport read(const std::string& text)
{
    const nlohmann::json report = rkReportField::parse(text);
    try {
        return readJson(report);
    } catch (const nlohmann::json::exception& e) {
        // Every field is read through rkReportField, which names it; this is the last guard.
        throw Error(std::string("not a report of korvel-stt: ") + e.what());
    }
}

}  // namespace rkReportReader
