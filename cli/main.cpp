#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "cli/rkCliCommands.h"
#include "cli/rkCliConsole.h"
#include "cli/rkCliDriveArgument.h"
#include "cli/rkCliInterrupt.h"
#include "cli/rkCliUsageError.h"
#include "engine/rkUtilsFormat.h"
#include "runs/rkFileCopyWorker.h"

namespace {

const char* const kProgram = "korvel-stt";

std::string versionText()
{
    return rkFormat("%s %d.%d.%d.%d", kProgram, KORVEL_VERSION_MAJOR, KORVEL_VERSION_MINOR, KORVEL_VERSION_PATCH,
                    KORVEL_VERSION_TWEAK);
}

int usageError(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return rkCliExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Korvel Storage Throughput Test: proves that each drive can carry its cameras' recording load.",
                 kProgram};
    app.set_version_flag("--version", versionText());
    app.require_subcommand(1);

    CLI::App* drives = app.add_subcommand("drives", "List the drives a test may use, with type and free space");

    CLI::App* throughput = app.add_subcommand("throughput", "Validate the drives, then run the timed throughput test");
    std::vector<std::string> driveArguments;
    rkCliThroughputOptions throughputOptions;
    std::string mode = "write";
    throughput->add_option("--drive", driveArguments, "ROOT[,cameras=N][,bitrate=KBPS][,ignore]")->required();
    throughput->add_option("--minutes", throughputOptions.minutes, "Test duration: 1, 2, 5, 10, 30 or 60")
        ->check(CLI::IsMember({1, 2, 5, 10, 30, 60}));
    throughput->add_option("--mode", mode, "write, read or both")->check(CLI::IsMember({"write", "read", "both"}));
    throughput->add_option("--seconds", throughputOptions.seconds, "End the timed phase after S seconds (1 to 3600)")
        ->check(CLI::Range(1, 3600));
    throughput->add_option("--json", throughputOptions.json, "Write a JSON report to FILE, or to stdout with -");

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
            return rkCliListDrives(console);
        }
        if (*throughput) {
            for (const auto& text : driveArguments) throughputOptions.drives.push_back(rkCliDriveArgument::parse(text));
            rkCliCheckDriveRoots(throughputOptions.drives);
            throughputOptions.mode = mode == "write" ? 0 : mode == "read" ? 1 : 2;
            rkCliConsole console(throughputOptions.json == "-" ? stderr : stdout);
            rkCliInterrupt::install();
            return rkCliRunThroughput(throughputOptions, console);
        }
        copyOptions.source = rkCliExistingRoot(copyOptions.source, "--source");
        copyOptions.destination = rkCliExistingRoot(copyOptions.destination, "--destination");
        copyOptions.sizeMB = rkCliParseUnsigned(sizeText, rkFileCopyWorker::kMinFileSizeMB, rkFileCopyWorker::kMaxFileSizeMB,
                                                "--size-mb");
        rkCliConsole console(stdout);
        rkCliInterrupt::install();
        return rkCliRunCopy(copyOptions, console);
    } catch (const rkCliUsageError& e) {
        return usageError(e.what());
    }
}
