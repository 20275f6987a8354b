/*
 * Turns a run's record into its closing lines and a verdict into an exit code. endLines chooses
 * the lines by how far the run got, and rkCliClosingLines adds the verdict drawn from the same
 * record and recorded drives. Text is returned as strings, so printing is left to the caller.
 */
#include "cli/rkCliClosingLines.h"

#include "cli/rkCliEscape.h"
#include "cli/rkCliRows.h"
#include "cli/rkCliUsageError.h"
#include "common/rkUtilsFormat.h"
#include "reports/rkReportPlanFacts.h"
#include "runs/rkRunRecord.h"
#include "runs/rkRunVerdict.h"

namespace {

std::string recordingLine(const rkRecordingRun::Drive& drive)
{
    // The casts make the counters match %llu whatever their own integer type, as a variadic call
    // does not convert them.
    const std::string figures =
        rkFormat("%llu of %llu frames written, %llu dropped; lateness p99 %.3f ms, max %.3f ms",
                 static_cast<unsigned long long>(drive.framesWritten), static_cast<unsigned long long>(drive.framesDue),
                 static_cast<unsigned long long>(drive.framesDropped), drive.latenessP99Ms, drive.latenessMaxMs);
    if (drive.ok) return "Recording on " + rkCliEscaped(drive.drive) + ": OK (" + figures + ")";
    return "Recording on " + rkCliEscaped(drive.drive) + ": Problem (" + rkCliEscaped(drive.reason) + "); " + figures;
}

std::string playbackLine(const rkRecordingRun::Drive& drive)
{
    const rkRecordingRun::Playback& playback = drive.playback;
    const std::string figures = rkFormat(
        "%u streams, %llu of %llu frames played, %llu late; lateness p99 %.3f ms, max %.3f ms", playback.streams,
        static_cast<unsigned long long>(playback.framesPlayed), static_cast<unsigned long long>(playback.framesDue),
        static_cast<unsigned long long>(playback.framesLate), playback.latenessP99Ms, playback.latenessMaxMs);
    if (playback.ok) return "Playback on " + rkCliEscaped(drive.drive) + ": OK (" + figures + ")";
    return "Playback on " + rkCliEscaped(drive.drive) + ": Problem (" + rkCliEscaped(playback.reason) + "); " + figures;
}

std::vector<std::string> endLines(const rkRunRecord& record, std::span<const rkRecordingRun::Drive> recorded)
{
    const rkRunOutcome outcome = record.outcome();
    // Without a timed phase there are no figures to tell: a failure gives its reason, another
    // ending its status, and a run that has not ended gives no line.
    if (!record.timedPhaseRan()) {
        if (outcome.failed()) return {rkCliEscaped(outcome.reason())};
        return outcome.ended() ? std::vector<std::string>{outcome.status()} : std::vector<std::string>{};
    }
    std::vector<std::string> lines;
    // Only this line depends on completion; a stopped phase still lists its status, result and
    // verdicts below.
    if (outcome.kind() == rkRunOutcome::Kind::complete) lines.push_back("Test Complete");
    lines.push_back(record.status());
    if (!record.progress().empty()) lines.push_back(record.progress());
    lines.push_back(record.result());
    for (std::string& line : rkCliRows::verdicts(record.judged())) lines.push_back(std::move(line));
    for (const rkRecordingRun::Drive& drive : recorded) {
        lines.push_back(recordingLine(drive));
        // A drive with zero playback streams gets its recording line alone.
        if (drive.playback.streams > 0) lines.push_back(playbackLine(drive));
    }
    for (std::string& line : rkCliPlanFactLines(record)) lines.push_back(std::move(line));
    if (std::string stopped = rkCliStoppedLine(record); !stopped.empty()) lines.push_back(std::move(stopped));
    return lines;
}

}  // namespace

std::vector<std::string> rkCliClosingLines(const rkRunRecord& record, std::span<const rkRecordingRun::Drive> recorded)
{
    std::vector<std::string> lines = endLines(record, recorded);
    // Asked apart from endLines, so a run that failed or was aborted before its timed phase still
    // closes with a verdict.
    if (record.outcome().ended()) lines.push_back(rkCliVerdictLine(rkRunVerdict::of(record, recorded)));
    return lines;
}

std::string rkCliVerdictLine(const rkRunVerdict& verdict)
{
    return "Verdict: " + rkCliEscaped(verdict.summary());
}

int rkCliExitCodeOf(const rkRunVerdict& verdict)
{
    if (verdict.ok()) return rkCliExitOk;
    // The first reason alone decides, so the order of the reasons matters: stopped followed by
    // drive gives rkCliExitStopped. front() needs a non-empty list, so a verdict that is not OK
    // must carry at least one reason.
    switch (verdict.reasons().front().kind) {
        case rkRunVerdict::Kind::failedBeforeTimedPhase:
        case rkRunVerdict::Kind::driveChanged:
            return rkCliExitValidation;
        case rkRunVerdict::Kind::abortedBeforeTimedPhase:
            return rkCliExitAborted;
        case rkRunVerdict::Kind::stopped:
            return rkCliExitStopped;
        // These kinds share the code after the switch. They are listed instead of using a default,
        // so that a compiler can warn when a new kind is not handled.
        case rkRunVerdict::Kind::drive:
        case rkRunVerdict::Kind::health:
        case rkRunVerdict::Kind::retention:
        case rkRunVerdict::Kind::fill:
            break;
    }
    return rkCliExitInsufficient;
}

std::string rkCliStoppedLine(const rkRunRecord& record)
{
    if (!record.stoppedEarly()) return {};
    return rkRunOutcome::notProven(record.secondsRun(), record.seconds());
}

std::vector<std::string> rkCliPlanFactLines(const rkRunRecord& record)
{
    std::vector<std::string> lines;
    // A negative percentFull gives no line, whereas 0.0 still prints one.
    for (const auto& drive : record.plan())
        if (drive.percentFull >= 0.0)
            lines.push_back("Tested with the drive " + rkReportPlanFacts::percentText(drive.percentFull) +
                            " % full: " + rkCliEscaped(drive.drive));
    // A second pass keeps the groups apart: two drives with both facts give fill A, fill B,
    // retention A, retention B.
    for (const auto& drive : record.plan())
        if (drive.retention.asked())
            lines.push_back("Retention on " + rkCliEscaped(drive.drive) + ": " + drive.retention.verdict() + " (" +
                            drive.retention.figures() + ")");
    return lines;
}
