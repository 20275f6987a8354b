#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "cli/rkCliCommands.h"
#include "cli/rkCliConsole.h"
#include "cli/rkCliDriveArgument.h"
#include "cli/rkCliErrorLine.h"
#include "platform/rkPlatformExitRelay.h"
#include "platform/rkPlatformInterrupt.h"
#include "cli/rkCliReportFile.h"
#include "cli/rkCliUsageError.h"
#include "drives/rkTestPlan.h"
#include "engine/rkUtilsFormat.h"
#include "runs/rkFileCopyWorker.h"
#include "runs/rkProductVersion.h"

namespace {

using rkCliErrorLine::kProgram;

// The plan grows in steps and refuses to reach its size limit: this many drives fit.
constexpr std::uint32_t kMaxDrives = (rkTestPlan::kSizeLimit - 1) / rkTestPlan::kGrowth * rkTestPlan::kGrowth;
constexpr std::uint32_t kMaxSeconds = 3600;

std::string versionText()
{
    return std::string(kProgram) + " " + rkProductVersion();
}

int usageError(const std::string& message)
{
    return rkCliErrorLine::print(rkCliExitUsage, message);
}

std::uint32_t parseMinutes(const std::string& text)
{
    const std::uint32_t minutes = rkCliParseUnsigned(text, 1, 60, "--minutes");
    for (const std::uint32_t allowed : {1u, 2u, 5u, 10u, 30u, 60u})
        if (minutes == allowed) return minutes;
    throw rkCliUsageError("--minutes: " + text + " is not one of 1, 2, 5, 10, 30 or 60");
}

// The human text is part of what the tool delivers: when it could not be written (stdout on a full
// disk), the run says so, as for a report.
int withConsole(int exitCode, const rkCliConsole& console)
{
    if (console.failure().empty()) return exitCode;
    return rkCliErrorLine::print(rkCliExitReport, "unable to write the text to the console: " + console.failure());
}

}  // namespace

static int run(int argc, char** argv)
{
    rkPlatformInterrupt::ignoreBrokenPipes();
    CLI::App app{"Korvel Storage Throughput Test: proves that each drive can carry its cameras' recording load.",
                 kProgram};
    app.set_version_flag("--version", versionText());
    app.require_subcommand(1);

    CLI::App* drives = app.add_subcommand("drives", "List the drives a test may use, with type and free space");

    CLI::App* throughput = app.add_subcommand("throughput", "Validate the drives, then run the timed throughput test");
    std::vector<std::string> driveArguments;
    rkCliThroughputOptions throughputOptions;
    std::string mode = "write";
    // Numbers are taken as text and read by one parser, so that every number on the command line
    // means the same: decimal digits only.
    std::string minutesText = "1";
    std::string secondsText;
    throughput->add_option("--drive", driveArguments, "ROOT[,cameras=N][,bitrate=KBPS][,ignore]")->required();
    throughput->add_option("--minutes", minutesText, "Test duration: 1, 2, 5, 10, 30 or 60");
    throughput->add_option("--mode", mode, "write, read or both")->check(CLI::IsMember({"write", "read", "both"}));
    CLI::Option* seconds = throughput->add_option("--seconds", secondsText,
                                                  rkFormat("End the timed phase after S seconds (1 to %u)", kMaxSeconds));
    CLI::Option* json = throughput->add_option("--json", throughputOptions.json, "Write a JSON report to FILE, or to stdout with -");
    CLI::Option* report = throughput->add_option("--report", throughputOptions.report,
                                                 "Write the report page (self-contained HTML) to FILE, or to stdout with -");

    CLI::App* copy = app.add_subcommand("copy", "Copy a file of the given size from one drive to another");
    rkCliCopyOptions copyOptions;
    std::string sizeText = std::to_string(rkFileCopyWorker::kDefaultFileSizeMB);
    copy->add_option("--source", copyOptions.source, "Source drive root")->required();
    copy->add_option("--destination", copyOptions.destination, "Destination drive root")->required();
    copy->add_option("--size-mb", sizeText,
                    rkFormat("File size in MB, %u to %u", rkFileCopyWorker::kMinFileSizeMB, rkFileCopyWorker::kMaxFileSizeMB));

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return usageError(e.what());
    }

    try {
        if (*drives) {
            rkCliConsole console(stdout);
            return withConsole(rkCliListDrives(console), console);
        }
        if (*throughput) {
            if (driveArguments.size() > kMaxDrives)
                throw rkCliUsageError(rkFormat("--drive: Maximum number of configs already set. Unable to add new config (at most %u drives)",
                                               kMaxDrives));
            throughputOptions.minutes = parseMinutes(minutesText);
            if (seconds->count() > 0) throughputOptions.seconds = rkCliParseUnsigned(secondsText, 1, kMaxSeconds, "--seconds");
            for (const auto& text : driveArguments) throughputOptions.drives.push_back(rkCliDriveArgument::parse(text));
            rkCliCheckDriveRoots(throughputOptions.drives);
            if (json->count() > 0) rkCliReportFile::check("--json", throughputOptions.json);
            if (report->count() > 0) rkCliReportFile::check("--report", throughputOptions.report);
            if (throughputOptions.json == "-" && throughputOptions.report == "-")
                throw rkCliUsageError("--report: stdout already takes the JSON report; give the page a file name");
            std::vector<std::string> roots;
            for (const auto& drive : throughputOptions.drives) roots.push_back(drive.root);
            rkCliReportFile::checkAgainstRun(throughputOptions.json, throughputOptions.report, roots);
            throughputOptions.mode = mode == "write" ? 0 : mode == "read" ? 1 : 2;
            const bool reportOnStdout = throughputOptions.json == "-" || throughputOptions.report == "-";
            rkCliConsole console(reportOnStdout ? stderr : stdout);
            rkPlatformInterrupt::installStopRequests();
            return withConsole(rkCliRunThroughput(throughputOptions, console), console);
        }
        copyOptions.source = rkCliExistingRoot(copyOptions.source, "--source");
        copyOptions.destination = rkCliExistingRoot(copyOptions.destination, "--destination");
        copyOptions.sizeMB = rkCliParseUnsigned(sizeText, rkFileCopyWorker::kMinFileSizeMB, rkFileCopyWorker::kMaxFileSizeMB,
                                                "--size-mb");
        rkCliConsole console(stdout);
        rkPlatformInterrupt::installStopRequests();
        return withConsole(rkCliRunCopy(copyOptions, console), console);
    } catch (const rkCliUsageError& e) {
        return usageError(e.what());
    }
}

int main(int argc, char** argv)
{
    rkPlatformExitRelay::start();
    return rkPlatformExitRelay::finish(run(argc, argv));
}
