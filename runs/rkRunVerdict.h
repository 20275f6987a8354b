#pragma once

#include <span>
#include <string>
#include <vector>

#include "runs/rkRecordingRun.h"

class rkRunRecord;

// The one verdict of a whole run, judged from every part of it that can fail: how far it got,
// each drive's rates or frames, its disks' health, the days it holds and how full it was made.
// Every face of the run (the closing lines, the page's headline, the JSON, the exit code, the
// Prometheus gauge, the site's row) shows this and nothing of its own, so that a run short of
// its days cannot pass on one face and fail on another.
class rkRunVerdict {
public:
    // The worst reason decides the word.
    enum class Level { ok, problem, notProven, failed };
    // Most serious first: a run's reasons are listed in this order.
    enum class Kind {
        // Failed before its timed phase (validation, the fill, a late start): nothing measured.
        failedBeforeTimedPhase,
        // Stopped before its timed phase, or not ended yet.
        abortedBeforeTimedPhase,
        // The timed phase stopped before its end: its figures prove nothing.
        stopped,
        // A drive was swapped under its mount point during the test.
        driveChanged,
        // A drive's rates, frames or playback fell short, or it stopped answering.
        drive,
        health,
        retention,
        // A drive could not be filled as full as asked: it was tested emptier than it runs.
        fill,
    };
    struct Reason {
        Kind kind;
        // The drive it concerns; empty for the run as a whole.
        std::string drive;
        std::string text;
        bool operator==(const Reason&) const = default;
    };

    // A throughput test from its record; a recording check with its judged drives.
    static rkRunVerdict of(const rkRunRecord& record);
    static rkRunVerdict of(const rkRunRecord& record, std::span<const rkRecordingRun::Drive> recorded);

    Level level() const;
    bool ok() const { return reasons_.empty(); }
    // "OK", "Problem", "Not proven" or "Failed".
    const char* text() const;
    const std::vector<Reason>& reasons() const { return reasons_; }
    // The word and every reason: "Problem: Retention on /mnt/video1/: Retention short: holds 0.3 of
    // 7 days".
    std::string summary() const;

    // The words the JSON knows a reason's kind by ("retention"); nothing for any other text.
    static const char* kindText(Kind kind);
    static bool parseKind(const std::string& text, Kind& kind);
    // The word of each level, read back.
    static bool parseLevel(const std::string& text, Level& level);
    static const char* levelText(Level level);

private:
    void add(Kind kind, std::string drive, std::string text);
    void addPlanReasons(const rkRunRecord& record);
    void addEndReasons(const rkRunRecord& record);
    void sortReasons();

    std::vector<Reason> reasons_;
};
