/*
 * Collects the reasons a run fell short into one list and derives the level, the word and the
 * summary line from it. The two-argument of() gathers them in passes: how the run ended, drives
 * found changed, measured directions, recordings and playback, then the plan's health, retention
 * and fill. It sorts the list last, because level() reads only the front reason and relies on that
 * being the most serious. An empty list means OK. The parse functions turn the words back into
 * values by trying a table of enumerators against the same text functions.
 */
#include "runs/rkRunVerdict.h"

#include <algorithm>
#include <cmath>

#include "common/rkUtilsFormat.h"
#include "drives/rkDriveHealth.h"
#include "runs/rkRunRecord.h"

namespace {

using Kind = rkRunVerdict::Kind;
using Level = rkRunVerdict::Level;

// The values parseKind tries: a kind left out here still gets its word from kindText but cannot be
// read back. The order here does not affect how reasons are sorted; that follows the enum.
constexpr Kind kKinds[] = {Kind::failedBeforeTimedPhase,
                           Kind::abortedBeforeTimedPhase,
                           Kind::stopped,
                           Kind::driveChanged,
                           Kind::drive,
                           Kind::health,
                           Kind::retention,
                           Kind::fill};
constexpr Level kLevels[] = {Level::ok, Level::problem, Level::notProven, Level::failed};

// A fill reported a little under the percent asked still tested the drive that full: the
// placeholders come in whole MB and the file system keeps some blocks of its own.
constexpr double kFillTolerancePercent = 1.0;

bool contains(const std::vector<std::string>& drives, const std::string& drive)
{
    return std::find(drives.begin(), drives.end(), drive) != drives.end();
}

// A drive whose disks report a problem was failed for it: its own reasons are that one.
bool unhealthy(const rkRunRecord& record, const std::string& drive)
{
    // Null for a drive the plan does not hold; it then counts as not unhealthy, so its own reasons
    // are still listed.
    const rkRunRecord::PlannedDrive* planned = record.plannedDrive(drive);
    return planned && !rkDriveHealthReader::problemOf(planned->health).empty();
}

// Keeps a line from ending at its colon when a failed direction or recording carries no reason.
std::string problemText(const std::string& reason)
{
    return reason.empty() ? "Problem" : reason;
}

}  // namespace

rkRunVerdict rkRunVerdict::of(const rkRunRecord& record)
{
    // With no recorded drives the recording and playback checks add nothing; the judged rows are
    // still gone through.
    return of(record, {});
}

rkRunVerdict rkRunVerdict::of(const rkRunRecord& record, std::span<const rkRecordingRun::Drive> recorded)
{
    rkRunVerdict verdict;
    verdict.addEndReasons(record);
    for (const std::string& drive : record.changedDrives())
        verdict.add(Kind::driveChanged, drive, drive + ": " + rkThroughputRun::kChangedReason);
    // A drive found changed, or whose disks report a problem, was failed for that: its directions or
    // its recording carry that reason, which is said once, as the change or its health.
    const auto ownReasons = [&](const std::string& drive) {
        return !contains(record.changedDrives(), drive) && !unhealthy(record, drive);
    };
    for (const rkThroughputRun::Row& row : record.judged()) {
        if (!ownReasons(row.drive)) continue;
        // The measured test comes first because a direction the mode left out also has ok false. A
        // drive short both ways gives two reasons, write before read.
        for (const auto& [name, d] : {std::pair{"Write on ", &row.write}, std::pair{"Read on ", &row.read}})
            if (d->measured && !d->ok)
                verdict.add(Kind::drive, row.drive, name + row.drive + ": " + problemText(d->reason));
    }
    for (const rkRecordingRun::Drive& drive : recorded) {
        if (!drive.ok && ownReasons(drive.drive))
            verdict.add(Kind::drive, drive.drive, "Recording on " + drive.drive + ": " + problemText(drive.reason));
        // Judged apart from the recording and without ownReasons, so one drive can give both a
        // recording and a playback reason.
        if (!drive.playback.ok)
            verdict.add(Kind::drive, drive.drive,
                        "Playback on " + drive.drive + ": " + problemText(drive.playback.reason));
    }
    verdict.addPlanReasons(record);
    // Has to follow the last add: level() looks no further than the front.
    verdict.sortReasons();
    return verdict;
}

// Adds one reason at most, and none for a complete run.
void rkRunVerdict::addEndReasons(const rkRunRecord& record)
{
    const rkRunOutcome outcome = record.outcome();
    switch (outcome.kind()) {
        case rkRunOutcome::Kind::complete:
            return;
        case rkRunOutcome::Kind::failedValidation:
        case rkRunOutcome::Kind::failedToStart: {
            const rkRunRecord::ValidationFailure& failure = record.validationFailure();
            // Without a validation reason the recorded result is the text, and the outcome's own
            // field when that is empty too.
            if (!failure.reason.empty())
                add(Kind::failedBeforeTimedPhase, failure.drive,
                    "Validation failed on " + failure.drive + ": " + failure.reason);
            else
                add(Kind::failedBeforeTimedPhase, "",
                    record.result().empty() ? std::string(outcome.field()) : record.result());
            return;
        }
        // Keeps a run asked about too early from reading as OK: its level is "Not proven".
        case rkRunOutcome::Kind::unfinished:
            add(Kind::abortedBeforeTimedPhase, "", "The test has not ended yet");
            return;
        case rkRunOutcome::Kind::aborted:
            break;
    }
    // Only an aborted outcome gets here. Whether its timed phase was cut short or never reached
    // decides the kind; the level is "Not proven" either way.
    if (record.stoppedEarly())
        add(Kind::stopped, "", rkRunOutcome::notProven(record.secondsRun(), record.seconds()));
    else
        add(Kind::abortedBeforeTimedPhase, "", "Stopped before the timed phase: not proven");
}

// The three checks are independent, so one drive can add a health, a retention and a fill reason.
void rkRunVerdict::addPlanReasons(const rkRunRecord& record)
{
    for (const rkRunRecord::PlannedDrive& planned : record.plan()) {
        if (planned.ignored) continue;
        if (const std::string problem = rkDriveHealthReader::problemOf(planned.health); !problem.empty())
            add(Kind::health, planned.drive, "Disk health of " + planned.drive + ": " + problem);
        if (planned.retention.asked() && !planned.retention.ok)
            add(Kind::retention, planned.drive, "Retention on " + planned.drive + ": " + planned.retention.verdict());
        // Skipped when no fill was asked or percentFull is negative. With 90 asked, 89.2 passes
        // (90.2 is not below 90), while 88.9 gives 89.9 and is reported; the floor shows it as 88,
        // where %.0f alone would round up to 89.
        if (record.fillPercent() > 0 && planned.percentFull >= 0.0 &&
            planned.percentFull + kFillTolerancePercent < record.fillPercent())
            add(Kind::fill, planned.drive,
                rkFormat("%s was filled to only %.0f %% of the %u %% asked", planned.drive.c_str(),
                         std::floor(planned.percentFull), record.fillPercent()));
    }
}

void rkRunVerdict::add(Kind kind, std::string drive, std::string text)
{
    reasons_.push_back({kind, std::move(drive), std::move(text)});
}

void rkRunVerdict::sortReasons()
{
    // Compares by the enum's declaration order, so moving an enumerator changes both the listing
    // and the level. A fill reason of the first drive goes behind a health reason of the second;
    // reasons of one kind keep the order they were added in, because the sort is stable.
    std::stable_sort(reasons_.begin(), reasons_.end(),
                     [](const Reason& a, const Reason& b) { return a.kind < b.kind; });
}

rkRunVerdict::Level rkRunVerdict::level() const
{
    if (reasons_.empty()) return Level::ok;
    // The front is enough because the kinds run from failed through not proven to problem, so no
    // later reason can carry a worse level.
    switch (reasons_.front().kind) {
        case Kind::failedBeforeTimedPhase:
            return Level::failed;
        case Kind::abortedBeforeTimedPhase:
        case Kind::stopped:
            return Level::notProven;
        case Kind::driveChanged:
        case Kind::drive:
        case Kind::health:
        case Kind::retention:
        case Kind::fill:
            break;
    }
    return Level::problem;
}

const char* rkRunVerdict::levelText(Level level)
{
    switch (level) {
        case Level::ok:
            return "OK";
        case Level::problem:
            return "Problem";
        case Level::notProven:
            return "Not proven";
        case Level::failed:
            break;
    }
    return "Failed";
}

const char* rkRunVerdict::text() const
{
    return levelText(level());
}

std::string rkRunVerdict::summary() const
{
    std::string line = text();
    // A run with no reasons gives the bare word, without a colon.
    for (std::size_t i = 0; i < reasons_.size(); ++i) line += (i == 0 ? ": " : "; ") + reasons_[i].text;
    return line;
}

const char* rkRunVerdict::kindText(Kind kind)
{
    switch (kind) {
        case Kind::failedBeforeTimedPhase:
            return "failed before the timed phase";
        case Kind::abortedBeforeTimedPhase:
            return "stopped before the timed phase";
        case Kind::stopped:
            return "stopped";
        case Kind::driveChanged:
            return "drive changed";
        case Kind::drive:
            return "drive";
        case Kind::health:
            return "health";
        case Kind::retention:
            return "retention";
        case Kind::fill:
            break;
    }
    return "fill";
}

// Matches the whole text exactly, case included. On no match it returns false and leaves kind as
// the caller set it.
bool rkRunVerdict::parseKind(const std::string& text, Kind& kind)
{
    for (const Kind k : kKinds)
        if (text == kindText(k)) {
            kind = k;
            return true;
        }
    return false;
}

bool rkRunVerdict::parseLevel(const std::string& text, Level& level)
{
    // Compares with levelText itself, so the words written and the words read cannot drift apart;
    // "ok" is refused where "OK" is taken.
    for (const Level l : kLevels)
        if (text == levelText(l)) {
            level = l;
            return true;
        }
    return false;
}
