/*
 * Parses the command line, checks the chosen command's arguments and hands them to that command's
 * function. The number options are checked first; checks that touch folders follow through
 * checkOnDrives, once stop requests are installed, so that Ctrl-C can end the wait. Failures
 * travel as rkCliUsageError or Interrupted to the end of rkCliMain, which turns them into the
 * usage or the aborted exit code. A command's own exit code passes through withConsole, which
 * replaces it when the console text could not be written.
 */
#include "cli/rkCliMain.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "cli/rkCliCleanCommand.h"
#include "cli/rkCliCommands.h"
#include "cli/rkCliConsole.h"
#include "cli/rkCliDriveArgument.h"
#include "cli/rkCliErrorLine.h"
#include "cli/rkCliEscape.h"
#include "platform/rkPlatformBoundedCall.h"
#include "platform/rkPlatformInterrupt.h"
#include "platform/rkPlatformThread.h"
#include "cli/rkCliReportFile.h"
#include "cli/rkCliStartTime.h"
#include "cli/rkCliUsageError.h"
#include "drives/rkDriveFill.h"
#include "drives/rkTestDuration.h"
#include "drives/rkTestModeNames.h"
#include "drives/rkTestPlan.h"
#include "common/rkUtilsFormat.h"
#include "reports/rkReportOrigin.h"
#include "runs/rkFileCopyWorker.h"
#include "runs/rkRecordingRun.h"
#include "runs/rkProductVersion.h"

namespace {

using rkCliErrorLine::kProgram;

// One hour. Both the check of --seconds and its help text use this constant, so the two cannot
// disagree.
constexpr std::uint32_t kMaxSeconds = 3600;

std::string versionText()
{
    return std::string(kProgram) + " " + rkProductVersion();
}

int usageError(std::FILE* err, const std::string& message)
{
    return rkCliErrorLine::print(err, rkCliExitUsage, message);
}

std::uint32_t parseMinutes(const std::string& text)
{
    // The bounds are the first and the last listed duration, so this relies on
    // rkTestDuration::all() being in ascending order. A number within the bounds that is not on
    // the list passes here and gets the error below, which names the choices.
    const std::uint32_t minutes = rkCliParseUnsigned(text, rkTestDuration::all().front().minutes,
                                                     rkTestDuration::all().back().minutes, "--minutes");
    if (rkTestDuration::allowed(minutes)) return minutes;
    throw rkCliUsageError("--minutes: " + text + " is not one of " + rkTestDuration::minutesList());
}

// Thrown by checkOnDrives when a stop request ends its wait. It carries no text and is no
// rkCliUsageError, so rkCliMain returns the aborted code without printing an error line.
struct Interrupted {};

// The checks of the arguments that reach the drives (a folder opened, resolved, compared) run
// where a drive that hangs cannot hold the tool: one that does not answer within a stream's stop
// time is an argument error (`unanswered`, else one naming no drive), and Ctrl-C ends the wait.
// The check works on its own copies, which an abandoned check keeps.
void checkOnDrives(std::function<void()> check, const std::string& unanswered = {})
{
    // The check's usage error is caught inside the bounded call and carried back as text, to be
    // thrown again on this side. The text is shared because a check that was given up may still
    // write it after this function has left.
    auto error = std::make_shared<std::optional<std::string>>();
    const auto result = rkPlatformBoundedCall::run(
        [check = std::move(check), error] {
            try {
                check();
            } catch (const rkCliUsageError& e) {
                *error = e.what();
            }
        },
        rkPlatformThread::kStopTimeout);
    // The count is taken as milliseconds and cut to whole seconds for the message: 2500 would read
    // as 2 s.
    const int seconds = static_cast<int>(rkPlatformThread::kStopTimeout.count() / 1000);
    if (result == rkPlatformBoundedCall::Result::interrupted) throw Interrupted{};
    if (result == rkPlatformBoundedCall::Result::timedOut)
        throw rkCliUsageError(
            unanswered.empty()
                ? rkFormat("a drive does not answer: its folder could not be checked within %d s", seconds)
                : unanswered + rkFormat(": its folder does not answer (checked for %d s)", seconds));
    // Reached only when the check has returned, since the two other results have thrown above;
    // before that, error could still be written by the check.
    if (*error) throw rkCliUsageError(**error);
}

// A report option's target for the checks below: empty for an option not given, and an option
// given an empty name is refused at once.
std::string givenTarget(const CLI::Option* option, const std::string& path)
{
    if (option->count() == 0) return {};
    // An empty path must not be handed on: checkReportTargets takes it for an option not given and
    // would skip it without a word.
    if (path.empty()) rkCliReportFile::check(option->get_name(), path);
    return path;
}

// Each report target is checked on its own, so that a folder that does not answer is named; then
// all of them against each other, the drives and the files the command reads. The targets come
// back as they will be written (another name of stdout is "-").
std::vector<rkCliReportFile::Target> checkReportTargets(const std::vector<rkCliReportFile::Target>& given,
                                                        const std::vector<std::string>& driveRoots,
                                                        const std::vector<std::string>& inputs, std::FILE* out)
{
    // Options not given are passed over but stay in the list with an empty path, because the
    // callers pick their results by position. Each target has a bounded wait of its own, so
    // several slow folders add up their waits.
    for (const auto& target : given)
        if (!target.path.empty())
            checkOnDrives([target] { rkCliReportFile::check(target.option, target.path); },
                          target.option + " " + rkCliEscaped(target.path));
    // checkAgainstRun works on this shared copy and may rewrite its paths. A check that timed out
    // can go on doing so after this function has thrown, so it must not refer to the caller's
    // list.
    auto targets = std::make_shared<std::vector<rkCliReportFile::Target>>(given);
    checkOnDrives(
        [targets, driveRoots, inputs, out] { rkCliReportFile::checkAgainstRun(*targets, driveRoots, inputs, out); });
    return *targets;
}

// The options of a timed test as the command line gave them, before they are checked. Numbers
// are taken as text and read by one parser, so that every number on the command line means the
// same: decimal digits only.
struct TimedTestArguments {
    // Still unparsed; checkTimedTestDrives turns each text into an rkCliDriveArgument.
    std::vector<std::string> drives;
    std::string minutes = "1";
    // Empty unless given, and parsed only when secondsOption counts a use.
    std::string seconds;
    std::string fill = "0";
    bool fillWrite = false;
    std::string startAt;
    std::string runId;
    // The option pointers belong to the CLI::App and are set by addTimedTestOptions. Their counts
    // are read after the parse to tell an option that was given from one left alone, which the
    // text by itself cannot show when it was given empty.
    CLI::Option* secondsOption = nullptr;
    CLI::Option* runIdOption = nullptr;
    CLI::Option* startAtOption = nullptr;
    CLI::Option* jsonOption = nullptr;
    CLI::Option* reportOption = nullptr;
    CLI::Option* prometheusOption = nullptr;
    // The whole argument list in the order typed. No option is bound to it; rkCliMain fills it in
    // after the parse.
    std::vector<std::string> commandLine;
};

// The drives, duration and report options that the throughput test and the recording check share.
void addTimedTestOptions(CLI::App* command, TimedTestArguments& arguments, rkCliThroughputOptions& options)
{
    // The parser keeps references to the fields of arguments and options and writes them during
    // app.parse, so both objects must outlive the parse and must not be moved or copied into place
    // of one another before it.
    command
        ->add_option("--drive", arguments.drives,
                     "ROOT[,cameras=N][,bitrate=KBPS][,days=D][,ignore] (a comma in ROOT written twice)")
        ->required();
    command->add_option("--minutes", arguments.minutes, "Test duration: " + rkTestDuration::minutesList());
    arguments.secondsOption = command->add_option(
        "--seconds", arguments.seconds, rkFormat("End the timed phase after S seconds (1 to %u)", kMaxSeconds));
    command->add_option("--fill", arguments.fill,
                        rkFormat("Before the timed phase, fill each drive to PERCENT full with placeholder files "
                                 "(0 to %u, default 0)",
                                 rkDriveFill::kMaxPercent));
    command->add_flag("--fill-write", arguments.fillWrite,
                      "Write the placeholders where the file system cannot reserve their space (slow)");
    arguments.startAtOption = command->add_option(
        "--start-at", arguments.startAt,
        "Validate at once, then begin the timed phase at TIME (ISO 8601 such as 2026-12-16T22:30:00Z, or seconds "
        "since the epoch; within the next 24 hours)");
    arguments.runIdOption =
        command->add_option("--run-id", arguments.runId,
                            "Name the site run this test is part of (letters, digits, . _ : -; at most 64), written "
                            "into the JSON report");
    // The report names go straight into options, as they need no conversion, while numbers and
    // times wait as text in arguments until checkTimedTest reads them.
    arguments.jsonOption =
        command->add_option("--json", options.json, "Write a JSON report to FILE, or to stdout with -");
    arguments.reportOption = command->add_option(
        "--report", options.report, "Write the report page (self-contained HTML) to FILE, or to stdout with -");
    arguments.prometheusOption = command->add_option(
        "--prometheus", options.prometheus,
        "Write the run's figures for Prometheus (node_exporter's textfile collector) to FILE, or to stdout with -");
}

// Checks the shared options that need no drive; the checked options.
rkCliThroughputOptions checkTimedTest(const TimedTestArguments& arguments, rkCliThroughputOptions options)
{
    // Counts the drives as typed, before one of them is parsed, so drives marked ignore count
    // towards the limit too.
    if (arguments.drives.size() > rkTestPlan::kMaxDrives)
        throw rkCliUsageError(
            rkFormat("--drive: %s (at most %u drives)", rkTestPlan::kLimitText, rkTestPlan::kMaxDrives));
    options.minutes = parseMinutes(arguments.minutes);
    // Without --seconds there is no text to parse, and options.seconds keeps the value it came
    // with.
    if (arguments.secondsOption->count() > 0)
        options.seconds = rkCliParseUnsigned(arguments.seconds, 1, kMaxSeconds, "--seconds");
    options.fillPercent = rkCliParseUnsigned(arguments.fill, 0, rkDriveFill::kMaxPercent, "--fill");
    options.fillWrite = arguments.fillWrite;
    options.commandLine = arguments.commandLine;
    // Tested on the parsed percentage, so --fill-write is refused with an explicit --fill 0 as
    // well as without --fill.
    if (options.fillWrite && options.fillPercent == 0) throw rkCliUsageError("--fill-write: only with --fill PERCENT");
    if (arguments.startAtOption->count() > 0) {
        // The time is judged against the clock at this moment, before any wait for the drives. The
        // typed text is kept beside the parsed time.
        options.startAt = rkCliStartTime::check(arguments.startAt, rkCliStartTime::Clock::now());
        options.startAtText = arguments.startAt;
    }
    if (arguments.runIdOption->count() > 0) {
        if (!rkReportOrigin::isRunId(arguments.runId))
            throw rkCliUsageError("--run-id: \"" + rkCliEscaped(arguments.runId) +
                                  "\": 1 to 64 letters, digits, '.', '_', ':' or '-'");
        options.runId = arguments.runId;
    }
    // Two reports on one stream would run into each other. Only the spelling "-" is compared here;
    // other names of stdout become "-" later, in checkReportTargets.
    if (options.json == "-" && options.report == "-")
        throw rkCliUsageError("--report: stdout already takes the JSON report; give the page a file name");
    // The message names the report that holds stdout: with --json - and --prometheus - it is the
    // JSON report. Both cannot hold it at once, as the check above has refused that.
    if (options.prometheus == "-" && (options.json == "-" || options.report == "-"))
        throw rkCliUsageError(std::string("--prometheus: stdout already takes the ") +
                              (options.json == "-" ? "JSON report" : "report page") + "; give the metrics a file name");
    return options;
}

// Checks the drives and the report targets, where a drive that hangs or Ctrl-C ends the wait.
rkCliThroughputOptions checkTimedTestDrives(const rkCliThroughputOptions& options, const TimedTestArguments& arguments,
                                            std::FILE* out)
{
    // The bounded check fills in the drives of this shared copy. It is used here again only after
    // checkOnDrives has come back without throwing, when nothing else writes to it.
    auto checked = std::make_shared<rkCliThroughputOptions>(options);
    // Parsing the drive texts belongs inside the bounded call along with the comparison, so one
    // time limit covers all the drives together. No drive is named on a timeout, since it is not
    // known which one held the check.
    checkOnDrives([checked, drives = arguments.drives] {
        for (const auto& text : drives) checked->drives.push_back(rkCliDriveArgument::parse(text));
        // A plan that leaves every drive out measures nothing, and must not pass for a test.
        if (std::all_of(checked->drives.begin(), checked->drives.end(), [](const auto& drive) { return drive.ignore; }))
            throw rkCliUsageError("--drive: every drive is marked ignore: there is no drive to test");
        // Runs last because it compares the drives with each other and needs the full list.
        rkCliCheckDriveRoots(checked->drives);
    });
    std::vector<std::string> roots;
    for (const auto& drive : checked->drives) roots.push_back(drive.root);
    // The order of this list fixes the meaning of targets[0] to targets[2] below, so the two must
    // change together. The empty list after roots says that a timed test reads no input files.
    const auto targets =
        checkReportTargets({{"--json", givenTarget(arguments.jsonOption, checked->json)},
                            {"--report", givenTarget(arguments.reportOption, checked->report)},
                            {"--prometheus", givenTarget(arguments.prometheusOption, checked->prometheus)}},
                           roots, {}, out);
    checked->json = targets[0].path;
    checked->report = targets[1].path;
    checked->prometheus = targets[2].path;
    return *checked;
}

// The human text is part of what the tool delivers: when it could not be written (stdout on a full
// disk), the run says so, as for a report.
int withConsole(int exitCode, const rkCliConsole& console, std::FILE* err)
{
    // A failed console outweighs the command's own code: even a test that passed ends with
    // rkCliExitReport, because its text did not arrive in full.
    if (console.failure().empty()) return exitCode;
    return rkCliErrorLine::print(err, rkCliExitReport, "unable to write the text to the console: " + console.failure());
}

// What the argument parser prints for --help and --version, on the stream it would have used.
int parserExit(const CLI::App& app, const CLI::Error& e, std::FILE* out, std::FILE* err)
{
    // CLI11 prints to C++ streams while the tool is given FILE streams, so the text is gathered in
    // strings first. Both are then written, though one of them is usually empty.
    std::ostringstream outText, errText;
    const int exitCode = app.exit(e, outText, errText);
    for (const auto& [stream, text] : {std::pair{out, outText.str()}, std::pair{err, errText.str()}}) {
        std::fwrite(text.data(), 1, text.size(), stream);
        std::fflush(stream);
    }
    return exitCode;
}

}  // namespace

int rkCliMain(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err)
{
    // Must come before the first output: by default, writing to a pipe whose reader has gone would
    // end the process.
    rkPlatformInterrupt::ignoreBrokenPipes();
    CLI::App app{"Korvel Storage Throughput Test: proves that each drive can carry its cameras' recording load.",
                 kProgram};
    app.set_version_flag("--version", versionText());
    // The parser insists on exactly one subcommand, which is why copy can stand as the last case
    // below without a test of its own.
    app.require_subcommand(1);

    CLI::App* drives = app.add_subcommand("drives", "List the drives a test may use, with type and free space");

    CLI::App* throughput = app.add_subcommand("throughput", "Validate the drives, then run the timed throughput test");
    TimedTestArguments throughputArguments;
    rkCliThroughputOptions throughputOptions;
    std::string mode = "write";
    addTimedTestOptions(throughput, throughputArguments, throughputOptions);
    throughput->add_option("--mode", mode, "write, read or both")->check(CLI::IsMember(rkTestModeNames::keys()));

    CLI::App* record = app.add_subcommand("record",
                                          "Validate the drives, then record every camera's frames at camera pace and "
                                          "judge each drive on the frames it dropped");
    TimedTestArguments recordArguments;
    rkCliRecordOptions recordOptions;
    // The defaults are put into text so that they take the same way through rkCliParseUnsigned as
    // typed values, and a default outside the allowed range would be refused too.
    std::string fpsText = std::to_string(rkRecordingRun::kDefaultFps);
    std::string bufferText = std::to_string(rkRecordingRun::kDefaultBufferMs);
    std::string playbackText = "0";
    std::string headroomSecondsText = "10";
    // Binds to the run part of the record options, so both timed commands share one set of options
    // and checks.
    addTimedTestOptions(record, recordArguments, recordOptions.run);
    record->add_option(
        "--fps", fpsText,
        rkFormat("Frames per second of every camera, %u to %u", rkRecordingRun::kMinFps, rkRecordingRun::kMaxFps));
    record->add_option("--buffer-ms", bufferText,
                       rkFormat("What a camera may hold not yet written, in milliseconds, %u to %u",
                                rkRecordingRun::kMinBufferMs, rkRecordingRun::kMaxBufferMs));
    record->add_option("--playback", playbackText,
                       rkFormat("Streams per drive that play this run's recorded files at camera pace while it "
                                "records, 0 to %u",
                                rkRecordingRun::kMaxPlayback));
    record->add_flag("--headroom", recordOptions.headroom,
                     "After the check, find the most cameras each drive records at its bitrate without a dropped "
                     "frame (at most 10 short steps)");
    record->add_option("--headroom-seconds", headroomSecondsText,
                       "Seconds of each headroom step, 1 to 60 (default 10)");

    CLI::App* merge =
        app.add_subcommand("merge", "Merge the JSON reports of many hosts into one site verdict, page and JSON");
    rkCliMergeOptions mergeOptions;
    // A site whose every host failed still gets its page of reasons: with --expect or --status, no
    // report is needed.
    merge->add_option("REPORT", mergeOptions.reports, "JSON reports of throughput or record");
    CLI::Option* mergeReportOption =
        merge->add_option("--report", mergeOptions.report, "Write the site page (self-contained HTML) to FILE, or -");
    CLI::Option* mergeJsonOption = merge->add_option(
        "--json", mergeOptions.json, "Write the site's verdict, hosts and drives as JSON to FILE, or -");
    merge->add_option("--expect", mergeOptions.expect,
                      "HOSTS.txt: the hosts the site has, one a line; one without a report is \"not tested\"");
    merge
        ->add_option("--run-id", mergeOptions.runIds,
                     "Count only reports of this run; given again, an earlier run whose reports stand for the hosts "
                     "this run did not test (the first given wins for a host in both)")
        // One run a time, so that the reports after it are not taken for runs.
        ->allow_extra_args(false);
    merge->add_option("--status", mergeOptions.status,
                      "STATUS.txt: HOST, a tab and why the host has no report (one a line), shown for a host not "
                      "tested");

    CLI::App* copy = app.add_subcommand("copy", "Copy a file of the given size from one drive to another");
    rkCliCopyOptions copyOptions;
    std::string sizeText = std::to_string(rkFileCopyWorker::kDefaultFileSizeMB);
    copy->add_option("--source", copyOptions.source, "Source drive root")->required();
    copy->add_option("--destination", copyOptions.destination, "Destination drive root")->required();
    copy->add_option(
        "--size-mb", sizeText,
        rkFormat("File size in MB, %u to %u", rkFileCopyWorker::kMinFileSizeMB, rkFileCopyWorker::kMaxFileSizeMB));

    // Built from app before the parse, because it is asked afterwards whether it was chosen and
    // which drives were named.
    const rkCliCleanCommand clean(app);

    // The order of the catch clauses matters: the help and version classes derive from
    // CLI::ParseError, so they must be caught before it. Otherwise --help would end as a usage
    // error.
    try {
        // The parser takes the arguments last first.
        app.parse(std::vector<std::string>(arguments.rbegin(), arguments.rend()));
    } catch (const CLI::CallForHelp& e) {
        return parserExit(app, e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return parserExit(app, e, out, err);
    } catch (const CLI::CallForVersion& e) {
        return parserExit(app, e, out, err);
    } catch (const CLI::ParseError& e) {
        // Parser errors take the tool's own way out, one escaped line and the usage exit code,
        // instead of CLI11's text and codes.
        return usageError(err, e.what());
    }

    // Filled in for both timed commands, before it is asked which one was chosen; the other copy
    // is not used.
    throughputArguments.commandLine = arguments;
    recordArguments.commandLine = arguments;
    try {
        if (*drives) {
            // Installed only now, after the parse, and before the first call that may wait for a
            // drive.
            rkPlatformInterrupt::installStopRequests();
            rkCliConsole console(out);
            return withConsole(rkCliListDrives(console), console, err);
        }
        if (*record) {
            recordOptions.run = checkTimedTest(recordArguments, recordOptions.run);
            // These numbers are read before the drives are looked at, so a mistyped value is
            // refused at once instead of after a wait for a slow folder.
            recordOptions.fps = rkCliParseUnsigned(fpsText, rkRecordingRun::kMinFps, rkRecordingRun::kMaxFps, "--fps");
            recordOptions.bufferMs = rkCliParseUnsigned(bufferText, rkRecordingRun::kMinBufferMs,
                                                        rkRecordingRun::kMaxBufferMs, "--buffer-ms");
            recordOptions.playback = rkCliParseUnsigned(playbackText, 0, rkRecordingRun::kMaxPlayback, "--playback");
            recordOptions.headroomSeconds = rkCliParseUnsigned(headroomSecondsText, 1, 60, "--headroom-seconds");
            rkPlatformInterrupt::installStopRequests();
            recordOptions.run = checkTimedTestDrives(recordOptions.run, recordArguments, out);
            // This must be asked of the checked options, where another name of stdout has already
            // become "-". When a report takes stdout, the human text moves to stderr, so that the
            // report can be piped without foreign lines in it.
            const bool reportOnStdout =
                recordOptions.run.json == "-" || recordOptions.run.report == "-" || recordOptions.run.prometheus == "-";
            rkCliConsole console(reportOnStdout ? err : out);
            return withConsole(rkCliRunRecord(recordOptions, console, {out, err}), console, err);
        }
        if (*throughput) {
            // The parser has held mode to rkTestModeNames::keys(), so the fallback applies only if
            // fromKey does not know one of those keys.
            throughputOptions.mode = rkTestModeNames::fromKey(mode).value_or(rkTestMode::writeAndRead);
            const rkCliThroughputOptions options = checkTimedTest(throughputArguments, throughputOptions);
            rkPlatformInterrupt::installStopRequests();
            const rkCliThroughputOptions checked = checkTimedTestDrives(options, throughputArguments, out);
            const bool reportOnStdout = checked.json == "-" || checked.report == "-" || checked.prometheus == "-";
            // Built after the checks because its stream depends on the final targets; errors found
            // earlier go to err directly.
            rkCliConsole console(reportOnStdout ? err : out);
            return withConsole(rkCliRunThroughput(checked, console, {out, err}), console, err);
        }
        if (*merge) {
            if (mergeOptions.reports.empty() && mergeOptions.expect.empty() && mergeOptions.status.empty())
                throw rkCliUsageError("REPORT is required");
            if (mergeOptions.json == "-" && mergeOptions.report == "-")
                throw rkCliUsageError("--report: stdout already takes the JSON; give the page a file name");
            rkPlatformInterrupt::installStopRequests();
            // Gathers what merge reads, the reports as well as the --expect and --status files, so
            // that the report targets can be checked against them.
            std::vector<std::string> inputs = mergeOptions.reports;
            if (!mergeOptions.expect.empty()) inputs.push_back(mergeOptions.expect);
            if (!mergeOptions.status.empty()) inputs.push_back(mergeOptions.status);
            for (const std::string& id : mergeOptions.runIds)
                if (!rkReportOrigin::isRunId(id))
                    throw rkCliUsageError("--run-id: \"" + rkCliEscaped(id) +
                                          "\": 1 to 64 letters, digits, '.', '_', ':' or '-'");
            // JSON first and page second, as targets[0] and targets[1] are read below. The empty
            // list stands for the drive roots, which merge does not have.
            const auto targets = checkReportTargets({{"--json", givenTarget(mergeJsonOption, mergeOptions.json)},
                                                     {"--report", givenTarget(mergeReportOption, mergeOptions.report)}},
                                                    {}, inputs, out);
            mergeOptions.json = targets[0].path;
            mergeOptions.report = targets[1].path;
            rkCliConsole console(mergeOptions.json == "-" || mergeOptions.report == "-" ? err : out);
            return withConsole(rkCliRunMerge(mergeOptions, console, {out, err}), console, err);
        }
        if (clean.chosen()) {
            rkPlatformInterrupt::installStopRequests();
            // Within this block the name hides the subcommand pointer drives. The vector is shared
            // with the check, which also takes its own copy of the drive texts.
            auto drives = std::make_shared<std::vector<rkCliDriveArgument>>();
            checkOnDrives([drives, texts = clean.driveTexts()] { *drives = rkCliCleanCommand::roots(texts); });
            rkCliConsole console(out);
            return withConsole(rkCliCleanCommand::run(*drives, console), console, err);
        }
        // The branches above return for the other subcommands, so from here on the command is
        // copy.
        copyOptions.sizeMB = rkCliParseUnsigned(sizeText, rkFileCopyWorker::kMinFileSizeMB,
                                                rkFileCopyWorker::kMaxFileSizeMB, "--size-mb");
        rkPlatformInterrupt::installStopRequests();
        auto checked = std::make_shared<rkCliCopyOptions>(copyOptions);
        // Source and destination are looked at in one bounded check and share its time limit. On a
        // timeout the message therefore names neither, while a refused root is named by its
        // option.
        checkOnDrives([checked] {
            checked->source = rkCliExistingRoot(checked->source, "--source");
            checked->destination = rkCliExistingRoot(checked->destination, "--destination");
        });
        rkCliConsole console(out);
        return withConsole(rkCliRunCopy(*checked, console), console, err);
    } catch (const rkCliUsageError& e) {
        // Usage errors from every stage above end here, those carried back from a bounded check
        // included.
        return usageError(err, e.what());
    } catch (const Interrupted&) {
        return rkCliExitAborted;
    }
}
