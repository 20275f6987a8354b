/*
 * Runs the paced recording check on the given drives, from the plan to the exit code. The drives
 * are prepared first; only when that succeeds does the timed check run, printing rows as it goes,
 * with an optional headroom search after it. The run record and the recording run gather the
 * results along the way, and the verdict, the exit code and the three reports are all drawn from
 * those two, so whatever a report should show must be noted in them before the closing step. A
 * plan that cannot be built ends the command before that step, without reports.
 */
#include <algorithm>
#include <map>
#include <memory>
#include <optional>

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
#include "runs/rkRunRecord.h"
#include "runs/rkRunVerdict.h"
#include "runs/rkThroughputRun.h"
#include "runs/rkPreRunRules.h"

namespace {

using namespace rkCliTestSteps;
using std::chrono::milliseconds;

// The order is that of the cells in cellsOf. The result must stay the last entry, as headings()
// places the playback columns just before the end.
const char* const kHeadings[] = {"Sr No",   "Drive", "Frames Due",   "Written",
                                 "Dropped", "Late",  "Max Lateness", "Result"};
// With playback, before the result.
const char* const kPlaybackHeadings[] = {"Played", "Playback Late"};

// Eight headings without playback and ten with it. The inserted pair lands between the lateness
// and the result.
std::vector<std::string> headings(bool playback)
{
    std::vector<std::string> cells(std::begin(kHeadings), std::end(kHeadings));
    if (playback) cells.insert(cells.end() - 1, std::begin(kPlaybackHeadings), std::end(kPlaybackHeadings));
    return cells;
}

// Must give as many cells as headings() does for the same playback flag, and in the same order:
// rowLines sizes its widths by the heading row and indexes them by cell, so an extra cell here
// would run past their end.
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
    cells.push_back(drive.passed() ? "OK" : "Problem");
    return cells;
}

// The rows aligned under their headings for a person, or tab-separated for a script.
std::vector<std::string> rowLines(const std::vector<rkRecordingRun::Drive>& drives, bool aligned, bool playback)
{
    // The headings are row 0 of the table, so that they count towards the column widths like the
    // drives' rows.
    std::vector<std::vector<std::string>> table{headings(playback)};
    for (const auto& drive : drives) table.push_back(cellsOf(drive, playback));
    std::vector<std::size_t> widths(table[0].size(), 0);
    // Widths are counted in characters, not bytes: a drive name with an accented letter takes two
    // bytes for it in UTF-8 but one column, and padding by bytes would shift the cells after it.
    for (const auto& cells : table)
        for (std::size_t c = 0; c < cells.size(); ++c)
            widths[c] = std::max(widths[c], rkCliUtf8::characterCount(cells[c]));
    std::vector<std::string> lines;
    // Tab-separated output starts at row 1, as runTimedCheck has already printed the headings
    // once; aligned output repeats them with each block.
    for (std::size_t r = aligned ? 0 : 1; r < table.size(); ++r) {
        std::string line;
        for (std::size_t c = 0; c < table[r].size(); ++c) {
            if (c > 0) line += aligned ? "  " : "\t";
            line += table[r][c];
            // The last cell gets no padding, so lines carry no trailing spaces. Under "Dropped",
            // seven wide, a "0" gets six spaces and then the two that part the columns.
            if (aligned && c + 1 < table[r].size())
                line += std::string(widths[c] - rkCliUtf8::characterCount(table[r][c]), ' ');
        }
        lines.push_back(line);
    }
    return lines;
}

// Runs the timed check, judges it into the record and prints its closing lines but the last: the
// run's verdict, which is returned to end the output after the headroom search.
std::string runTimedCheck(rkRecordingRun& run, const std::map<std::string, std::string>& unhealthy, rkRunRecord& record,
                          rkCliConsole& console)
{
    const std::uint32_t totalSeconds = run.settings().seconds;
    const bool playback = run.settings().playback > 0;
    if (playback) console.line("Recording the files to play back...");
    // Every due time below is counted from the run's own start, not from the previous tick, so
    // time spent on printing does not add up: tick 3 is due 3000 ms after the start however long
    // ticks 1 and 2 took.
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
    // Rows are shown for each second but the last, whose wait follows the loop: a check of 10
    // seconds prints 9 samples, and one of 1 second prints none. A wait that returns false means
    // the check was stopped early.
    for (std::uint32_t tick = 1; tick < totalSeconds && !aborted; ++tick) {
        if (!rkPreRunRules::waitUntil(dueAt(tick))) {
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
    if (!aborted && !rkPreRunRules::waitUntil(dueAt(totalSeconds))) aborted = true;
    // When the stop came, not once the writers have ended.
    const auto secondsRun = std::min<std::uint32_t>(
        static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - run.startedAt())
                .count()),
        totalSeconds);
    // Both stop settings have to be in place before finish, which ends the run. Only an
    // interrupted run has its stop timeout set here, to what is left of the interrupt's wait.
    if (aborted) run.setStopTimeout(rkPreRunRules::interruptWaitLeft());
    run.setStopCut(rkPreRunRules::interruptCut);
    run.finish(aborted);
    // Drives found unhealthy during preparation, and those that changed during the check, are
    // failed here, before the record takes in the run; failed later, they would be missing from
    // the closing lines and the verdict drawn from it.
    for (const auto& [drive, reason] : unhealthy) run.failDrive(drive, reason);
    record.noteChangedDrives(run.failChangedDrives(rkPlatformInterrupt::stopRequested()
                                                       ? rkPreRunRules::interruptWaitLeft()
                                                       : milliseconds(rkPreRunRules::kStallTimeout)));
    // The seconds run are handed over only for an interrupted check; no value means it ran its
    // full time.
    record.finishRun(run, aborted ? std::optional<std::uint32_t>(secondsRun) : std::nullopt);
    // The last closing line is the verdict, so there must be at least one line. It is moved out
    // before the pop and left to the caller to print.
    std::vector<std::string> lines = rkCliClosingLines(record, run.judged());
    std::string verdict = std::move(lines.back());
    lines.pop_back();
    for (const std::string& line : lines) console.line(line);
    return verdict;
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
    // A length given in seconds wins over one in minutes; with seconds at 0, 5 minutes become 300
    // seconds.
    rkRecordingRun::Settings settings;
    settings.fps = options.fps;
    settings.bufferMs = options.bufferMs;
    settings.playback = options.playback;
    settings.seconds = common.seconds ? common.seconds : common.minutes * 60;
    rkRunRecord record(testSettings.mode, common.minutes, settings.seconds);
    record.noteCommandLine(common.commandLine);
    record.noteRunId(common.runId);
    // Both are declared ahead of the lambdas below, which capture them by reference and read them
    // when called. The run stays null until preparation has succeeded, and the lambdas rely on
    // that to tell whether there was a check.
    std::unique_ptr<rkRecordingRun> run;
    rkPreRun::Prepared prepared;
    // The drives found not answering, in validation or when the check's streams were stopped: none
    // is waited on again.
    const auto silentDrives = [&] {
        std::vector<std::string> silent = prepared.silentDrives();
        if (run)
            for (const auto& drive : run->judged())
                if (drive.unanswered) silent.push_back(drive.drive);
        return silent;
    };
    // The exit code follows the run's one verdict, as every report does.
    const auto endWith = [&] {
        // Without a run, the verdict and the reports are given an empty list of drives.
        const std::vector<rkRecordingRun::Drive> none;
        const auto& judged = run ? run->judged() : none;
        const int exitCode = rkCliExitCodeOf(rkRunVerdict::of(record, judged));
        removeFills(common, testSettings, silentDrives());
        // Each write has a result of its own instead of one joined condition, so a report that
        // fails does not keep the next ones from being written.
        const bool jsonWritten = writeReport(
            common.json, [&] { return rkRecordingReport::json(record, settings, judged); }, streams);
        const bool pageWritten = writeReport(
            common.report, [&] { return rkRecordingReport::page(record, settings, judged); }, streams);
        const bool metricsWritten = writeReport(
            common.prometheus, [&] { return rkReportPrometheus::text(record, judged); }, streams);
        // A report that could not be written replaces the run's exit code, even one that tells of
        // a problem.
        return jsonWritten && pageWritten && metricsWritten ? exitCode : int(rkCliExitReport);
    };

    // The drives stay held from validation to the end of the check: no other test may touch them.
    auto locks = std::make_shared<rkDriveLocks>();
    prepared = prepareDrives(common, testSettings, locks, record, console);
    // The run is still null here, so the closing step judges by the record alone, and reports are
    // still written for a check that never started.
    if (prepared.validation != rkPreRunOutcome::succeeded) {
        endWithoutRun(prepared, record, console);
        return endWith();
    }

    run = std::make_unique<rkRecordingRun>(testSettings.drives, settings);
    const std::string verdict = runTimedCheck(*run, prepared.unhealthy, record, console);
    // One changed drive calls off the search on all the drives, as does a requested stop.
    if (options.headroom && record.changedDrives().empty() && !rkPlatformInterrupt::stopRequested()) {
        // Taken once the check is over, so it holds the drives that fell silent in preparation and
        // those that did so when the streams were stopped.
        const std::vector<std::string> silent = silentDrives();
        rkCliStepPrinter printer(console);
        for (const rkDriveConfig& drive : testSettings.drives) {
            // The stop is looked at again for each drive: after one, the drives still to come are
            // passed over without a headroom line.
            if (!rkThroughputRun::participates(drive) || rkPlatformInterrupt::stopRequested()) continue;
            const bool answers = std::find(silent.begin(), silent.end(), drive.driveNameText()) == silent.end();
            // A silent drive is not searched but still gets a headroom entry, whose text gives the
            // reason.
            const rkRecordingRun::Headroom headroom =
                answers
                    ? rkPreRun::findHeadroom(drive, settings, options.headroomSeconds, printer)
                    : rkPreRun::headroomNotSearched(options.headroomSeconds,
                                                    "the drive did not answer when the check's streams were stopped");
            console.line("Headroom on " + rkCliEscaped(drive.driveNameText()) + ": " + headroom.text);
            // Noted in the run, since the closing step takes the drives for its reports from
            // there; this has to come before endWith.
            run->noteHeadroom(drive.driveNameText(), headroom);
        }
    }
    // After the headroom search, so that the run's verdict is the last line.
    console.line(verdict);
    return endWith();
}
