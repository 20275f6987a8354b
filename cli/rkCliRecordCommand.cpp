#include <algorithm>
#include <map>
#include <memory>

#include "cli/rkCliClosingLines.h"
#include "cli/rkCliCommands.h"
#include "cli/rkCliConsole.h"
#include "cli/rkCliErrorLine.h"
#include "cli/rkCliEscape.h"
#include "cli/rkCliStepPrinter.h"
#include "cli/rkCliTestSteps.h"
#include "cli/rkCliUtf8.h"
#include "cli/rkCliUsageError.h"
#include "common/rkUtilsFormat.h"
#include "drives/rkTestMode.h"
#include "drives/rkTestPlan.h"
#include "drives/rkValidationWorker.h"
#include "platform/rkPlatformInterrupt.h"
#include "reports/rkRecordingReport.h"
#include "runs/rkPreRunHeadroom.h"
#include "runs/rkRecordingRun.h"
#include "reports/rkReportPrometheus.h"
#include "runs/rkRunChangedDrives.h"
#include "runs/rkRunRecord.h"
#include "runs/rkThroughputRun.h"

namespace {

using namespace rkCliTestSteps;
using std::chrono::milliseconds;

const char* const kHeadings[] = {"Sr No",   "Drive", "Frames Due",   "Written",
                                 "Dropped", "Late",  "Max Lateness", "Result"};
// With playback, before the result.
const char* const kPlaybackHeadings[] = {"Played", "Playback Late"};

std::vector<std::string> headings(bool playback)
{
    std::vector<std::string> cells(std::begin(kHeadings), std::end(kHeadings));
    if (playback) cells.insert(cells.end() - 1, std::begin(kPlaybackHeadings), std::end(kPlaybackHeadings));
    return cells;
}

std::vector<std::string> cellsOf(const rkRecordingRun::Drive& drive, bool playback)
{
    std::vector<std::string> cells{std::to_string(drive.srNo),
                                   rkCliEscaped(drive.drive),
                                   std::to_string(drive.framesDue),
                                   std::to_string(drive.framesWritten),
                                   std::to_string(drive.framesDropped),
                                   std::to_string(drive.framesLate),
                                   rkFormat("%.3f ms", drive.latenessMaxMs)};
    if (playback) {
        cells.push_back(std::to_string(drive.playback.framesPlayed));
        cells.push_back(std::to_string(drive.playback.framesLate));
    }
    cells.push_back(drive.ok && drive.playback.ok ? "OK" : "Problem");
    return cells;
}

// The rows aligned under their headings for a person, or tab-separated for a script.
std::vector<std::string> rowLines(const std::vector<rkRecordingRun::Drive>& drives, bool aligned, bool playback)
{
    std::vector<std::vector<std::string>> table{headings(playback)};
    for (const auto& drive : drives) table.push_back(cellsOf(drive, playback));
    std::vector<std::size_t> widths(table[0].size(), 0);
    for (const auto& cells : table)
        for (std::size_t c = 0; c < cells.size(); ++c)
            widths[c] = std::max(widths[c], rkCliUtf8::characterCount(cells[c]));
    std::vector<std::string> lines;
    for (std::size_t r = aligned ? 0 : 1; r < table.size(); ++r) {
        std::string line;
        for (std::size_t c = 0; c < table[r].size(); ++c) {
            if (c > 0) line += aligned ? "  " : "\t";
            line += table[r][c];
            if (aligned && c + 1 < table[r].size())
                line += std::string(widths[c] - rkCliUtf8::characterCount(table[r][c]), ' ');
        }
        lines.push_back(line);
    }
    return lines;
}

std::string verdictLine(const rkRecordingRun::Drive& drive)
{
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

enum class Verdict { ok, problem, driveChanged };

Verdict runTimedCheck(rkRecordingRun& run, const std::map<std::string, std::string>& unhealthy, rkRunRecord& record,
                      rkCliConsole& console)
{
    const std::uint32_t totalSeconds = run.settings().seconds;
    const bool playback = run.settings().playback > 0;
    if (playback) console.line("Recording the files to play back...");
    run.start();
    record.noteStart();
    const auto dueAt = [&run](std::uint32_t second) { return run.startedAt() + milliseconds(1000) * second; };
    console.line(run.statusText());
    if (!console.isTerminal()) {
        std::string line;
        for (const std::string& heading : headings(playback)) line += (line.empty() ? "" : "\t") + heading;
        console.line(line);
    }
    bool aborted = false;
    for (std::uint32_t tick = 1; tick < totalSeconds && !aborted; ++tick) {
        if (!waitUntil(dueAt(tick))) {
            aborted = true;
            break;
        }
        run.showProgress();
        std::vector<std::string> lines = rowLines(run.sample(), console.isTerminal(), playback);
        if (console.isTerminal()) {
            lines.push_back("");
            lines.push_back(run.statusText());
            lines.push_back(run.progress());
            console.block(lines);
        } else {
            for (const auto& line : lines) console.line(line);
            console.line(run.progress());
        }
    }
    if (!aborted && !waitUntil(dueAt(totalSeconds))) aborted = true;
    // When the stop came, not once the writers have ended.
    const auto secondsRun = std::min<std::uint32_t>(
        static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - run.startedAt())
                .count()),
        totalSeconds);
    if (aborted) run.setStopTimeout(interruptWaitLeft());
    run.setStopCut(interruptCut);
    run.finish(aborted);
    for (const auto& [drive, reason] : unhealthy) run.failDrive(drive, reason);
    // A drive already failed for a reason of its own (one that stopped answering) is not asked again.
    std::vector<std::string> asked;
    for (const auto& drive : run.judged())
        if ((drive.reason.empty() || drive.framesDropped > 0) && !drive.unanswered) asked.push_back(drive.drive);
    const std::vector<std::string> changed = rkRunChangedDrives(
        std::move(asked), rkPlatformInterrupt::stopRequested() ? interruptWaitLeft() : milliseconds(kStallTimeout));
    for (const auto& drive : changed) run.failDrive(drive, rkThroughputRun::kChangedReason);
    record.finishRun({}, run.statusText(), run.progress(), run.resultText(),
                     run.problem() ? rkRunOutcome::insufficient : rkRunOutcome::sufficient);
    if (aborted) record.noteStoppedAfter(secondsRun);
    if (!aborted) console.line("Test Complete");
    console.line(run.statusText());
    if (!run.progress().empty()) console.line(run.progress());
    console.line(run.resultText());
    for (const auto& drive : run.judged()) {
        console.line(verdictLine(drive));
        if (playback) console.line(playbackLine(drive));
    }
    for (const auto& line : rkCliPlanFactLines(record)) console.line(line);
    if (const std::string stopped = rkCliStoppedLine(record); !stopped.empty()) console.line(stopped);
    if (!changed.empty()) return Verdict::driveChanged;
    return run.problem() ? Verdict::problem : Verdict::ok;
}

}  // namespace

int rkCliRunRecord(const rkCliRecordOptions& options, rkCliConsole& console, const rkCliStreams& streams)
{
    const rkCliThroughputOptions& common = options.run;
    rkTestPlan plan([err = streams.err](const std::string& text, const std::string&) {
        rkCliErrorLine::print(err, rkCliExitUsage, text);
    });
    if (!buildPlan(plan, common.drives)) return rkCliExitUsage;
    // The space check is the write test's: paced writing never writes more than the cameras' need.
    const rkTestSettings testSettings{plan.drives(), common.minutes, rkTestMode::write};
    rkRecordingRun::Settings settings;
    settings.fps = options.fps;
    settings.bufferMs = options.bufferMs;
    settings.playback = options.playback;
    settings.seconds = common.seconds ? common.seconds : common.minutes * 60;
    rkRunRecord record(testSettings.mode, common.minutes, settings.seconds);
    record.noteCommandLine(common.commandLine);
    std::unique_ptr<rkRecordingRun> run;
    Prepared prepared;
    // The drives found not answering, in validation or when the check's streams were stopped: none
    // is waited on again.
    const auto silentDrives = [&] {
        std::vector<std::string> silent = prepared.silentDrives();
        if (run)
            for (const auto& drive : run->judged())
                if (drive.unanswered) silent.push_back(drive.drive);
        return silent;
    };
    const auto endWith = [&](int exitCode) {
        removeFills(common, testSettings, silentDrives());
        const std::vector<rkRecordingRun::Drive> none;
        const auto& judged = run ? run->judged() : none;
        const bool jsonWritten = writeReport(
            common.json, [&] { return rkRecordingReport::json(record, settings, judged); }, streams);
        const bool pageWritten = writeReport(
            common.report, [&] { return rkRecordingReport::page(record, settings, judged); }, streams);
        const bool metricsWritten = writeReport(
            common.prometheus, [&] { return rkReportPrometheus::text(record, judged); }, streams);
        return jsonWritten && pageWritten && metricsWritten ? exitCode : int(rkCliExitReport);
    };

    // The drives stay held from validation to the end of the check: no other test may touch them.
    auto locks = std::make_shared<rkDriveLocks>();
    prepared = prepareDrives(common, testSettings, locks, record, console);
    if (prepared.validation != Validation::succeeded)
        return endWith(endWithoutRun(prepared.validation, prepared.failure, record, console));

    run = std::make_unique<rkRecordingRun>(testSettings.drives, settings);
    const Verdict verdict = runTimedCheck(*run, prepared.unhealthy, record, console);
    if (options.headroom && verdict != Verdict::driveChanged && !rkPlatformInterrupt::stopRequested()) {
        const std::vector<std::string> silent = silentDrives();
        rkCliStepPrinter printer(console);
        for (const rkDriveConfig& drive : testSettings.drives) {
            if (!rkThroughputRun::participates(drive) || rkPlatformInterrupt::stopRequested()) continue;
            const bool answers = std::find(silent.begin(), silent.end(), drive.driveNameText()) == silent.end();
            const rkRecordingRun::Headroom headroom =
                answers
                    ? rkPreRun::findHeadroom(drive, settings, options.headroomSeconds, printer)
                    : rkPreRun::headroomNotSearched(options.headroomSeconds,
                                                    "the drive did not answer when the check's streams were stopped");
            console.line("Headroom on " + rkCliEscaped(drive.driveNameText()) + ": " + headroom.text);
            run->noteHeadroom(drive.driveNameText(), headroom);
        }
    }
    // The figures so far are shown and reported, but a check stopped part-way proves nothing.
    if (record.stoppedEarly()) return endWith(rkCliExitStopped);
    switch (verdict) {
        case Verdict::ok:
            return endWith(record.retentionShort() ? rkCliExitInsufficient : rkCliExitOk);
        case Verdict::problem:
            return endWith(rkCliExitInsufficient);
        case Verdict::driveChanged:
            break;
    }
    return endWith(rkCliExitValidation);
}
