/*
 * Turns the text of a JSON report back into the run record it was written from, so that it can be
 * shown or written again. The text is parsed, its schema version and tool name are checked, and
 * the record is then refilled in a fixed order: validation, plan, fill, samples, end and
 * completion. A recording report also yields its settings and one recorded entry per drive, while
 * a throughput report yields judged rows. Required fields are read with at(), whose exceptions
 * read() turns into Error, so a caller gets either a full result or an Error.
 */
#include "runs/rkReportReader.h"

#include <nlohmann/json.hpp>

#include "runs/rkRecordingReport.h"
#include "runs/rkReportJson.h"
#include "runs/rkReportOrigin.h"
#include "runs/rkRunCompletion.h"

using nlohmann::json;

// The two kinds of report have different writers. Only a recording needs the settings and the
// recorded drives; for a throughput report the record alone holds everything that is written.
std::string rkReadReport::json() const
{
    return recording ? rkRecordingReport::json(record, settings, recorded) : rkReportJson::text(record);
}

namespace rkReportReader {
namespace {

// Only lower-case digits are accepted, so "2f" is read and "2F" is refused. A letter counts from
// ten: 'c' gives 99 - 97 + 10 = 12.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw Error("driveHex: not hex");
}

// The exact bytes of a path: its hex where the report carries them, else its text.
std::string pathOf(const json& object)
{
    if (!object.contains("driveHex")) return object.at("drive").get<std::string>();
    const std::string hex = object.at("driveHex").get<std::string>();
    // The loop below reads two digits at a time, so an odd length would make it reach past the
    // last digit.
    if (hex.size() % 2 != 0) throw Error("driveHex: not hex");
    std::string bytes;
    // Each pair makes one byte, high digit first: "2f64" gives 2 * 16 + 15 = 47 and 6 * 16 + 4 =
    // 100, the path "/d". The bytes are not checked as UTF-8, since a path that is not UTF-8 is
    // what the hex is there to preserve.
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(hexDigit(hex[i]) * 16 + hexDigit(hex[i + 1])));
    return bytes;
}

// A recording is a write test as far as the record is concerned, so "record" and "write" give the
// same value. What sets them apart is kept in the recording flag, which readJson takes from the
// same word.
rkTestMode modeOf(const std::string& mode)
{
    if (mode == "write" || mode == "record") return rkTestMode::write;
    if (mode == "read") return rkTestMode::read;
    if (mode == "both") return rkTestMode::writeAndRead;
    throw Error("mode: \"" + mode + "\" is no mode of a test");
}

// A missing key leaves the value empty, which keeps "not reported" apart from a reported zero. A
// key that is present with the wrong type still throws.
template <typename T>
void optional(const json& object, const char* key, std::optional<T>& value)
{
    if (object.contains(key)) value = object.at(key).get<T>();
}

// The device is required of every disk. The model is the sign that the rest was told, and once it
// is there the serial and the firmware must be there too; the counters may each be missing on
// their own.
rkDriveHealth diskOf(const json& disk)
{
    rkDriveHealth health;
    health.device = disk.at("device").get<std::string>();
    // Only a disk that told its identity carries one.
    health.known = disk.contains("model");
    if (!health.known) return health;
    health.model = disk.at("model").get<std::string>();
    health.serial = disk.at("serial").get<std::string>();
    health.firmware = disk.at("firmware").get<std::string>();
    optional(disk, "powerOnHours", health.powerOnHours);
    optional(disk, "reallocatedSectors", health.reallocatedSectors);
    optional(disk, "pendingSectors", health.pendingSectors);
    optional(disk, "offlineUncorrectableSectors", health.offlineUncorrectable);
    optional(disk, "nvmeCriticalWarning", health.nvmeCriticalWarning);
    optional(disk, "nvmeMediaErrors", health.nvmeMediaErrors);
    optional(disk, "temperatureC", health.temperatureC);
    optional(disk, "selfAssessmentPassed", health.selfAssessmentPassed);
    optional(disk, "errorRecoveryControlEnabled", health.ercEnabled);
    health.problem = disk.value("problem", std::string());
    return health;
}

// A missing block means the direction was not tested and gives back the direction as it was built.
// A block that is there counts as measured and must have all three rates and a verdict.
rkThroughputRun::Direction directionOf(const json& drive, const char* name)
{
    rkThroughputRun::Direction direction;
    if (!drive.contains(name)) return direction;
    const json& d = drive.at(name);
    direction.measured = true;
    direction.currentMBps = d.at("currentMBps").get<double>();
    direction.averageMBps = d.at("averageMBps").get<double>();
    direction.sustainedMBps = d.at("sustainedMBps").get<double>();
    // Anything other than exactly "OK" counts as a problem, so an unfamiliar verdict can never
    // pass as a good one.
    direction.ok = d.at("verdict").get<std::string>() == "OK";
    direction.reason = d.value("reason", std::string());
    return direction;
}

// The report keeps one series per direction, while the record keeps one sample with both. The two
// series are joined by position, not by their second.
std::vector<rkRunRecord::Sample> samplesOf(const json& drive)
{
    // The references below may point to this empty array, so it has to live as long as they do.
    // Being const, it also lets both branches of the choice bind without copying a long series.
    const json none = json::array();
    const json& write = drive.contains("write") ? drive.at("write").at("samples") : none;
    const json& read = drive.contains("read") ? drive.at("read").at("samples") : none;
    std::vector<rkRunRecord::Sample> samples;
    // The longer series sets the count: with 3 write and 5 read samples there are five results,
    // and the last two have only read figures.
    for (std::size_t i = 0; i < std::max(write.size(), read.size()); ++i) {
        rkRunRecord::Sample sample;
        const auto take = [&](const json& series, rkThroughputRun::Direction& direction) {
            if (i >= series.size()) return;
            // When both series have an entry at this position, the second is set twice and the one
            // from the read series stays, because it is taken last.
            sample.second = series[i].at("second").get<std::uint32_t>();
            direction.currentMBps = series[i].at("currentMBps").get<double>();
            direction.averageMBps = series[i].at("averageMBps").get<double>();
        };
        take(write, sample.write);
        take(read, sample.read);
        samples.push_back(sample);
    }
    return samples;
}

// Every figure is required here and only the reason may be missing, in which case it becomes
// empty. The caller has already made sure that the playback block exists.
rkRecordingRun::Playback playbackOf(const json& p)
{
    rkRecordingRun::Playback playback;
    playback.streams = p.at("streams").get<std::uint32_t>();
    playback.framesDue = p.at("frames").at("due").get<std::uint64_t>();
    playback.framesPlayed = p.at("frames").at("played").get<std::uint64_t>();
    playback.framesLate = p.at("frames").at("late").get<std::uint64_t>();
    const json& lateness = p.at("latenessMs");
    playback.latenessP50Ms = lateness.at("p50").get<double>();
    playback.latenessP99Ms = lateness.at("p99").get<double>();
    playback.latenessP999Ms = lateness.at("p999").get<double>();
    playback.latenessMaxMs = lateness.at("max").get<double>();
    playback.ok = p.at("verdict").get<std::string>() == "OK";
    playback.reason = p.value("reason", std::string());
    return playback;
}

// The block is in the report only when there was a search, so its presence sets the flag. The
// steps keep their order, each with its number of cameras and whether frames were dropped.
rkRecordingRun::Headroom headroomOf(const json& h)
{
    rkRecordingRun::Headroom headroom;
    headroom.searched = true;
    headroom.result.cameras = h.at("cameras").get<std::uint32_t>();
    headroom.text = h.at("text").get<std::string>();
    headroom.stepSeconds = h.at("stepSeconds").get<std::uint32_t>();
    headroom.result.openEnded = h.at("openEnded").get<bool>();
    headroom.result.stopped = h.at("stopped").get<bool>();
    for (const json& step : h.at("steps"))
        headroom.result.steps.push_back({step.at("cameras").get<std::uint32_t>(), step.at("dropped").get<bool>()});
    return headroom;
}

// The serial number comes from the caller because the report does not store it: it is the position
// of the drive in the list. The record block is required, while playback and headroom are read
// only where present.
rkRecordingRun::Drive recordedOf(const json& drive, int srNo)
{
    rkRecordingRun::Drive d;
    d.srNo = srNo;
    d.drive = pathOf(drive);
    d.cameras = drive.at("cameras").get<std::uint32_t>();
    d.bitrateKbps = drive.at("bitrateKbps").get<std::uint32_t>();
    d.expectedMBps = drive.at("expectedMBps").get<double>();
    const json& r = drive.at("record");
    const json& frames = r.at("frames");
    d.framesDue = frames.at("due").get<std::uint64_t>();
    d.framesWritten = frames.at("written").get<std::uint64_t>();
    d.framesDropped = frames.at("dropped").get<std::uint64_t>();
    d.framesLate = frames.at("late").get<std::uint64_t>();
    d.framesWaiting = frames.at("waiting").get<std::uint64_t>();
    const json& lateness = r.at("latenessMs");
    d.latenessP50Ms = lateness.at("p50").get<double>();
    d.latenessP99Ms = lateness.at("p99").get<double>();
    d.latenessP999Ms = lateness.at("p999").get<double>();
    d.latenessMaxMs = lateness.at("max").get<double>();
    d.longestStallMs = r.at("longestStallMs").get<double>();
    d.longestStallAtMs = r.at("longestStallAtMs").get<double>();
    const json& bytes = r.at("bytesPerCamera");
    d.expectedBytesPerCamera = bytes.at("expected").get<double>();
    d.lowestBytesPerCamera = bytes.at("lowest").get<std::uint64_t>();
    d.highestBytesPerCamera = bytes.at("highest").get<std::uint64_t>();
    d.ok = r.at("verdict").get<std::string>() == "OK";
    d.reason = r.value("reason", std::string());
    // The two lists grow together, so the same index in both belongs to the same sample. Adding to
    // one without the other would shift all later seconds.
    for (const json& sample : r.at("samples")) {
        d.worstLatenessMsBySecond.push_back(sample.at("worstLatenessMs").get<double>());
        d.droppedBySecond.push_back(sample.at("droppedFrames").get<std::uint32_t>());
    }
    // Without the block the playback stays as built, and its ok then says nothing. That is why
    // readJson asks for the block again before it counts the verdict.
    if (drive.contains("playback")) d.playback = playbackOf(drive.at("playback"));
    if (drive.contains("headroom")) d.headroom = headroomOf(drive.at("headroom"));
    return d;
}

// The plan as far as the report tells it: every drive that took part or was checked, in the order
// of the blocks that list the plan's drives, with what each block holds of it.
std::vector<rkRunRecord::PlannedDrive> planOf(const json& report)
{
    std::vector<rkRunRecord::PlannedDrive> plan;
    // Finds the drive by its path or appends it, so that the blocks add to one entry instead of
    // making doubles. The returned reference points into the vector, and the next append may move
    // the elements, so each use must be done before this is called again.
    const auto drive = [&plan](const std::string& name) -> rkRunRecord::PlannedDrive& {
        for (auto& planned : plan)
            if (planned.drive == name) return planned;
        plan.emplace_back().drive = name;
        return plan.back();
    };
    // Stands in for an optional block that is missing, so its loop runs zero times. The drives
    // block has no such fallback and must exist, even if empty.
    const json none = json::array();
    // This block comes first and so sets the order. If it lists A and B while the drives block
    // lists only B, the plan is A, B, with the cameras and rates on B alone.
    for (const json& entry : report.value("health", none)) {
        auto& planned = drive(pathOf(entry));
        for (const json& disk : entry.at("disks")) planned.health.push_back(diskOf(disk));
    }
    for (const json& entry : report.at("drives")) {
        auto& planned = drive(pathOf(entry));
        planned.cameras = entry.at("cameras").get<std::uint32_t>();
        planned.bitrateKbps = entry.at("bitrateKbps").get<std::uint32_t>();
        planned.expectedMBps = entry.at("expectedMBps").get<double>();
        const json& volume = entry.at("volume");
        planned.volume.fileSystem = volume.at("fileSystem").get<std::string>();
        planned.volume.device = volume.at("device").get<std::string>();
        planned.volume.mountOptions = volume.at("mountOptions").get<std::string>();
        planned.volume.mountPoint = volume.at("mountPoint").get<std::string>();
    }
    // Only drives named here get a fill level; readJson later picks them out by their value being
    // zero or more.
    for (const json& entry : report.value("fill", none))
        drive(pathOf(entry)).percentFull = entry.at("percentFull").get<double>();
    for (const json& entry : report.value("retention", none)) {
        rkRetentionFigures& r = drive(pathOf(entry)).retention;
        r.days = entry.at("days").get<std::uint32_t>();
        r.neededGB = entry.at("neededGB").get<double>();
        r.driveGB = entry.at("driveGB").get<double>();
        r.heldDays = entry.at("heldDays").get<double>();
        // Retention has its own wording for a good verdict; comparing with the plain "OK" of the
        // other blocks would make every drive fail.
        r.ok = entry.at("verdict").get<std::string>() == "Retention OK";
    }
    return plan;
}

// The start time goes through a parser that reports failure by its return value, so it is turned
// into an Error here, with the text that was refused.
rkRunRecord::Stamp stampOf(const json& report)
{
    rkRunRecord::Stamp stamp;
    stamp.version = report.at("tool").at("version").get<std::string>();
    stamp.hostName = report.at("host").get<std::string>();
    const std::string startedAt = report.at("startedAt").get<std::string>();
    if (!rkReportOrigin::parseIsoTime(startedAt, stamp.startedAt))
        throw Error("startedAt: \"" + startedAt + "\" is no time of the form 2026-12-16T22:15:03.250+01:00");
    stamp.commandLine = report.at("commandLine").get<std::vector<std::string>>();
    return stamp;
}

// How far the run got, from a report that says it (version 3 on); one of version 2 does not, and is
// read as it always was: complete when it has a result. The words must fit what the rest of the
// report tells: a report with no timed phase cannot have been complete.
void readCompletion(const json& report, rkRunRecord& record)
{
    // An older report has no outcome field, and asking for it below would throw, so the check must
    // come before any of the new fields is read.
    if (report.at("schemaVersion").get<std::int64_t>() < 3) return;
    const std::string text = report.at("outcome").get<std::string>();
    const std::optional<rkRunCompletion> completion = rkRunCompletionText::parse(text);
    if (!completion) throw Error("outcome: \"" + text + "\" is no outcome of a test");
    // Read even where it is not used further down, so a report of this version without the field
    // is refused whatever its outcome.
    const auto secondsRun = report.at("secondsRun").get<std::uint32_t>();
    // The record's outcome tells whether there was a timed phase, so restoreEnd must have been
    // called before this.
    const bool ran = record.outcome() == rkRunOutcome::sufficient || record.outcome() == rkRunOutcome::insufficient;
    // A stopped run can still have good or bad verdicts, and those say nothing about the stop. It
    // has to be noted before the comparison below, which asks the record for its completion.
    if (ran && *completion == rkRunCompletion::aborted) record.noteStoppedAfter(secondsRun);
    if (record.completion() != *completion)
        throw Error("outcome: \"" + text + "\" does not fit a report " +
                    (ran ? "of a timed phase" : "that ended before its timed phase"));
}

// The checks go from the general to the particular: an object, a version in range, the right tool,
// and only then the contents. A foreign or too new file is thus refused for what it is, not for
// some field it happens to lack.
rkReadReport readJson(const json& report)
{
    if (!report.is_object()) throw Error("not a report: the JSON is no object");
    if (!report.contains("schemaVersion"))
        throw Error("no schemaVersion: a report of an older korvel-stt, which this one does not read");
    const json& version = report.at("schemaVersion");
    // The type is tested first, and the short circuit keeps a version such as "3" in quotes from
    // reaching the conversion, which would throw with a less helpful message.
    if (!version.is_number_integer() || version.get<std::int64_t>() < rkReportOrigin::kOldestSchemaVersionRead ||
        version.get<std::int64_t>() > rkReportOrigin::kSchemaVersion)
        throw Error("schemaVersion " + version.dump() + ": this korvel-stt reads " +
                    std::to_string(rkReportOrigin::kOldestSchemaVersionRead) + " to " +
                    std::to_string(rkReportOrigin::kSchemaVersion));
    if (report.at("tool").at("name").get<std::string>() != rkReportOrigin::kToolName)
        throw Error("not a report of " + std::string(rkReportOrigin::kToolName));

    const std::string mode = report.at("mode").get<std::string>();
    rkReadReport read(rkRunRecord(modeOf(mode), report.at("minutes").get<std::uint32_t>(),
                                  report.at("seconds").get<std::uint32_t>(), stampOf(report)));
    read.recording = mode == "record";
    rkRunRecord& record = read.record;
    for (const json& v : report.at("validation"))
        record.addValidation(pathOf(v), v.at("availableMB").get<double>(), v.at("requiredMB").get<double>());
    // The plan has to be in place before the fill is noted, because the fill levels below are
    // collected from it.
    record.restorePlan(planOf(report));
    if (report.contains("fillPercent")) {
        std::map<std::string, double> percentFull;
        // A negative level marks a drive that was not filled, while zero is a real level and is
        // kept.
        for (const auto& planned : record.plan())
            if (planned.percentFull >= 0.0) percentFull[planned.drive] = planned.percentFull;
        record.noteFill(report.at("fillPercent").get<std::uint32_t>(), percentFull);
    }
    if (report.contains("validationFailure")) {
        const json& failure = report.at("validationFailure");
        record.noteValidationFailure(pathOf(failure), failure.at("reason").get<std::string>());
    }

    // Collects whether any drive failed, over both kinds of report. Once set it stays set, so one
    // bad drive decides the outcome for the whole run.
    bool problem = false;
    std::vector<rkThroughputRun::Row> judged;
    // Counts the entries of the drives block from 1, so it may differ from the drive's place in
    // the plan when the health block lists more drives.
    int srNo = 0;
    for (const json& entry : report.at("drives")) {
        ++srNo;
        // A recording's figures go into its own list and the loop moves on, so the judged rows
        // stay empty for it.
        if (read.recording) {
            read.recorded.push_back(recordedOf(entry, srNo));
            const auto& d = read.recorded.back();
            problem = problem || !d.ok || (entry.contains("playback") && !d.playback.ok);
            continue;
        }
        rkThroughputRun::Row row;
        row.srNo = srNo;
        row.drive = pathOf(entry);
        row.cameras = entry.at("cameras").get<std::uint32_t>();
        row.bitrateKbps = entry.at("bitrateKbps").get<std::uint32_t>();
        row.expectedMBps = entry.at("expectedMBps").get<double>();
        row.write = directionOf(entry, "write");
        row.read = directionOf(entry, "read");
        // An unmeasured direction has no verdict, so it is left out; otherwise every write-only
        // test would count as a problem because of its read side.
        problem = problem || (row.write.measured && !row.write.ok) || (row.read.measured && !row.read.ok);
        record.restoreSamples(row.drive, samplesOf(entry));
        judged.push_back(row);
    }
    // These fields belong to recordings alone and would be missing from a throughput report. The
    // length is taken from the record, so the two cannot disagree.
    if (read.recording) {
        read.settings.fps = report.at("fps").get<std::uint32_t>();
        read.settings.bufferMs = report.at("bufferMs").get<std::uint32_t>();
        read.settings.playback = report.at("playback").get<std::uint32_t>();
        read.settings.seconds = record.seconds();
    }
    const std::string result = report.at("result").get<std::string>();
    const bool ran = !report.at("drives").empty();
    // The outcome is worked out from the contents, not read. With drives, one problem makes it
    // insufficient and none makes it sufficient. Without drives, an empty result means aborted,
    // and a result text means that the validation failed.
    const rkRunOutcome outcome = ran              ? (problem ? rkRunOutcome::insufficient : rkRunOutcome::sufficient)
                                 : result.empty() ? rkRunOutcome::aborted
                                                  : rkRunOutcome::validationFailed;
    // Must come before readCompletion, which compares the report's own words with the outcome set
    // here.
    record.restoreEnd(judged, report.at("status").get<std::string>(), report.at("progress").get<std::string>(), result,
                      outcome);
    readCompletion(report, record);
    return read;
}

}  // namespace

// The only way in. The two steps are caught apart so that the message tells broken JSON from sound
// JSON that is not a report. Errors thrown by the checks themselves pass through unchanged, since
// they already have their full wording.
rkReadReport read(const std::string& text)
{
    json report;
    try {
        report = json::parse(text);
    } catch (const json::parse_error& e) {
        throw Error(std::string("not JSON: ") + e.what());
    }
    try {
        return readJson(report);
    } catch (const json::exception& e) {
        // nlohmann's own words name the field ("key 'drives' not found", "type must be number").
        throw Error(std::string("not a report of korvel-stt: ") + e.what());
    }
}

}  // namespace rkReportReader
