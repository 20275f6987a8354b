/*
 * Builds finished test records straight from a plan, with fixed figures and no drive or clock, and
 * turns them into JSON through the report writers. The throughput and the recording path share the
 * same opening: a stamp, then the plan's volumes, health, fill and retention. Each then ends early
 * for a failed validation or a stop before the timed phase, or makes up figures per drive that
 * takes part and finishes the run. A plan needs at least one drive, because the first one is used
 * unconditionally.
 */
#include "support/rkSampleReports.h"

#include <map>

#include "drives/rkDriveConfig.h"
#include "drives/rkStorageSpace.h"
#include "reports/rkRecordingReport.h"
#include "reports/rkReportJson.h"

namespace {

// Nothing here is read from the clock or the machine, so equal plans give equal stamps.
rkRunRecord::Stamp stampOf(const rkSamplePlan& plan)
{
    rkPlatformClock::LocalTime t{2026, 12, 3, 16, 22, 15, 3, 250, plan.utcOffsetMinutes};
    return {"1.2.3.4", plan.host, t, {"throughput", "--drive", plan.drives.front(), "--seconds", "5"}};
}

// Notes the plan, the volumes, the health, the fill and the retention as the command line does
// before the timed phase.
void notePlan(rkRunRecord& record, const rkSamplePlan& plan)
{
    std::vector<rkDriveConfig> configs(plan.drives.size());
    std::map<std::string, rkRunRecord::VolumeFacts> facts;
    rkRunRecord::HealthByDrive health;
    std::map<std::string, double> percentFull;
    for (std::size_t i = 0; i < plan.drives.size(); ++i) {
        const std::string& drive = plan.drives[i];
        configs[i].applySettings(drive, 4 + static_cast<std::uint32_t>(i), 2048, plan.ignored.count(drive) > 0);
        rkRunRecord::VolumeFacts f;
        // The letter follows the drive's position: the first is /dev/sdb1 on /mnt/video1, the
        // second /dev/sdc1 on /mnt/video2.
        f.volume = {"ext4", "/dev/sd" + std::string(1, static_cast<char>('b' + i)) + "1", "rw,relatime",
                    "/mnt/video" + std::to_string(i + 1)};
        f.freeMB = 81376.25 + static_cast<double>(i);
        f.totalBytes = 4000787030016ull;
        facts[drive] = f;
        // An ignored drive keeps its volume facts but gets neither health nor a fill level; it
        // still counts in i for the drives after it.
        if (plan.ignored.count(drive)) continue;
        // Drives at even positions get one disk with data and those at odd positions an empty
        // list, so a plan of two drives that take part covers both forms of the health block.
        if (i % 2 == 0) {
            rkDriveHealth disk;
            disk.device = "/dev/sd" + std::string(1, static_cast<char>('b' + i));
            disk.known = true;
            disk.model = "WDC WD40PURZ-85AKKY0";
            disk.serial = "WD-WX12345678" + std::to_string(i);
            disk.firmware = "80.00A80";
            disk.powerOnHours = 23456;
            disk.reallocatedSectors = 0;
            // The count matches the problem text set below; change both together.
            disk.pendingSectors = plan.problems.count(drive) ? 2 : 0;
            disk.temperatureC = 38;
            disk.selfAssessmentPassed = true;
            disk.ercEnabled = true;
            if (plan.problems.count(drive)) disk.problem = "2 pending sectors";
            health[drive] = {disk};
        } else {
            health[drive] = {};
        }
        // The level reached lies a little above the one asked for: 80 asked gives 80.4, so a
        // report that mixes the two up shows it.
        if (plan.fillPercent > 0) percentFull[drive] = plan.fillPercent + 0.4;
    }
    record.notePlan(configs, facts);
    if (plan.retentionDays > 0) record.noteRetention(plan.drives.front(), plan.retentionDays);
    record.noteFill(plan.fillPercent, percentFull);
    record.noteHealth(health);
    for (const auto& drive : plan.drives) record.addValidation(drive, 81376.25, 2180.0);
}

// A stop at 0 does not come through here: both callers have by then ended the record with
// finishWithoutRun.
std::string statusOf(const rkSamplePlan& plan)
{
    return plan.stoppedAfter > 0 ? "Processing Aborted" : "Processing Complete";
}

std::string progressOf(const rkSamplePlan& plan)
{
    if (plan.stoppedAfter <= 0) return "100% complete.";
    // The elapsed time is passed in thousandths of a second, the length in whole seconds: a stop
    // after 3 of 5 gives 3000 and 5.
    return rkThroughputRun::progressText(plan.stoppedAfter * 1000, plan.seconds);
}

// The same reason goes into the outcome's message and the drive's own note, so the two places in a
// report agree. The drive is the plan's first, even if it is ignored.
void failValidation(rkRunRecord& record, const rkSamplePlan& plan)
{
    const std::string& drive = plan.drives.front();
    const std::string reason = "insufficient storage space: 2100.000 MB available, 2180.000 MB required";
    record.finishWithoutRun(
        rkRunOutcome::failedValidation("Error. Unable to complete the validation: " + drive + ": " + reason));
    record.noteValidationFailure(drive, reason);
}

}  // namespace

// A failed validation is looked at before a stop, so it wins when a plan sets both. In either case
// the record ends without rows or samples.
rkRunRecord rkSampleThroughputRecord(const rkSamplePlan& plan)
{
    rkRunRecord record(plan.mode, 1, plan.seconds, stampOf(plan));
    notePlan(record, plan);
    if (plan.validationFailed) {
        failValidation(record, plan);
        return record;
    }
    if (plan.stoppedAfter == 0) {
        record.finishWithoutRun(rkRunOutcome::aborted());
        return record;
    }
    std::vector<rkThroughputRun::Row> rows;
    int srNo = 0;
    for (const auto& drive : plan.drives) {
        if (plan.ignored.count(drive)) continue;
        rkThroughputRun::Row row;
        // Numbers are given only to drives that take part, so an ignored one leaves no gap.
        row.srNo = ++srNo;
        row.drive = drive;
        row.cameras = 4;
        row.bitrateKbps = 2048;
        row.expectedMBps = 1.1;
        rows.push_back(row);
    }
    const auto direction = [](bool measured, double rate) {
        // An unmeasured direction carries the rate too; only its measured flag tells it apart.
        return rkThroughputRun::Direction{measured, rate, rate, true, rate, "", false};
    };
    // Samples start at second 1 and stop short of the full length: 5 seconds give four.
    for (std::uint32_t second = 1; second < plan.seconds; ++second) {
        for (auto& row : rows) {
            // Over 5 seconds a problem drive runs from 0.6 to 0.9 MB/s, under the 1.1 needed, and
            // the others from 101 to 104. A plan of 8 seconds or more would take the problem drive
            // past its need, to 1.2 at second 7.
            const double rate = plan.problems.count(row.drive) ? 0.5 + second / 10.0 : 100.0 + second;
            row.write = direction(rkModeMeasuresWrite(plan.mode), rate);
            row.read = direction(rkModeMeasuresRead(plan.mode), rate / 3.0);
        }
        record.addSamples(rows);
    }
    // Verdicts are set only after the last sample, so every sample is added with ok true while the
    // final rows keep the last second's rates. Only rows are looked at, so an ignored drive listed
    // among the problems does not spoil the overall verdict.
    bool problem = false;
    for (auto& row : rows) {
        const bool short_ = plan.problems.count(row.drive) > 0;
        problem = problem || short_;
        for (rkThroughputRun::Direction* d : {&row.write, &row.read}) {
            if (!d->measured) continue;
            d->ok = !short_;
            if (short_) d->reason = "average 0.700 MB/s below the 1.100 MB/s needed";
        }
    }
    record.finishRun(rows, statusOf(plan), progressOf(plan),
                     problem ? "Insufficient throughput detected for one or more drives" : "Throughput OK");
    // The check keeps the negative "never stopped" value from being cast to a huge unsigned count.
    if (plan.stoppedAfter > 0) record.noteStoppedAfter(static_cast<std::uint32_t>(plan.stoppedAfter));
    return record;
}

std::string rkSampleThroughputJson(const rkSamplePlan& plan)
{
    return rkReportJson::text(rkSampleThroughputRecord(plan));
}

// The mode is always write, whatever the plan says. After a failed validation or a stop at 0,
// judged stays empty.
rkSampleRecording rkSampleRecordingCheck(const rkSamplePlan& plan, std::uint32_t playback, bool headroom)
{
    rkSampleRecording check{rkRunRecord(rkTestMode::write, 1, plan.seconds, stampOf(plan)), {}, {}};
    check.settings.fps = 25;
    check.settings.bufferMs = 2000;
    check.settings.playback = playback;
    check.settings.seconds = plan.seconds;
    notePlan(check.record, plan);
    if (plan.validationFailed) {
        failValidation(check.record, plan);
        return check;
    }
    if (plan.stoppedAfter == 0) {
        check.record.finishWithoutRun(rkRunOutcome::aborted());
        return check;
    }
    bool problem = false;
    int srNo = 0;
    for (const auto& name : plan.drives) {
        if (plan.ignored.count(name)) continue;
        const bool drops = plan.problems.count(name) > 0;
        problem = problem || drops;
        rkRecordingRun::Drive d;
        d.srNo = ++srNo;
        d.drive = name;
        d.cameras = 4;
        d.bitrateKbps = 2048;
        d.expectedMBps = 1.1;
        // 25 frames a second for 4 cameras over 5 seconds make 500 due; with 412 dropped, 88 are
        // written. A plan with a problem drive needs at least 5 seconds, as 4 would give only 400
        // due, fewer than are dropped.
        d.framesDue = 25ull * 4 * plan.seconds;
        d.framesDropped = drops ? 412 : 0;
        d.framesWritten = d.framesDue - d.framesDropped;
        d.framesLate = drops ? 530 : 0;
        d.latenessP50Ms = 0.125;
        d.latenessP99Ms = 2.875;
        d.latenessP999Ms = 3.375;
        d.latenessMaxMs = drops ? 3212.5 : 4.0;
        d.longestStallMs = drops ? 3212.5 : 4.0;
        d.longestStallAtMs = 1020.0;
        // 2048 kbit/s times 128 is 262144 bytes a second, so 5 seconds expect 1310720 bytes per
        // camera; the lowest and highest lie 40 below and 20 above that.
        d.expectedBytesPerCamera = 2048.0 * 128 * plan.seconds;
        d.lowestBytesPerCamera = 2048ull * 128 * plan.seconds - 40;
        d.highestBytesPerCamera = 2048ull * 128 * plan.seconds + 20;
        // Both lists get one entry per second. All drops fall in the third, so a plan shorter than
        // 3 seconds would show none in its list.
        for (std::uint32_t s = 0; s < plan.seconds; ++s) {
            d.worstLatenessMsBySecond.push_back(0.5 + s);
            d.droppedBySecond.push_back(drops && s == 2 ? 412 : 0);
        }
        d.ok = !drops;
        // The arguments repeat the drop count, longest stall and its time from the fields above,
        // so that text and figures agree.
        if (drops) d.reason = rkRecordingRun::dropReason(412, 3212.5, 1020.0);
        if (playback > 0) {
            d.playback.streams = playback;
            // Two streams over 5 seconds make 250 frames, all of them played even on a problem
            // drive.
            d.playback.framesDue = 25ull * playback * plan.seconds;
            d.playback.framesPlayed = d.playback.framesDue;
            d.playback.latenessMaxMs = 1.5;
        }
        if (headroom) {
            d.headroom.searched = true;
            d.headroom.stepSeconds = 10;
            d.headroom.result.cameras = 6;
            // Only the step at 8 cameras carries true; the result, 6, is the highest count without
            // it, and the text below is made from the same 6.
            d.headroom.result.steps = {{4, false}, {8, true}, {6, false}};
            d.headroom.text = rkHeadroomSearch::line(6, 2048, 4);
        }
        check.judged.push_back(d);
    }
    // The record gets no rows: the figures per drive travel in judged, which the JSON writer takes
    // beside the record and the settings.
    check.record.finishRun({}, statusOf(plan), progressOf(plan),
                           problem ? "Recording problem detected for one or more drives" : "Recording OK");
    if (plan.stoppedAfter > 0) check.record.noteStoppedAfter(static_cast<std::uint32_t>(plan.stoppedAfter));
    return check;
}

std::string rkSampleRecordingJson(const rkSamplePlan& plan, std::uint32_t playback, bool headroom)
{
    const rkSampleRecording check = rkSampleRecordingCheck(plan, playback, headroom);
    return rkRecordingReport::json(check.record, check.settings, check.judged);
}
