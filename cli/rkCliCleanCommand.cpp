#include "cli/rkCliCleanCommand.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <memory>
#include <optional>

#include "cli/rkCliConsole.h"
#include "cli/rkCliDriveArgument.h"
#include "cli/rkCliEscape.h"
#include "cli/rkCliTestSteps.h"
#include "cli/rkCliUsageError.h"
#include "common/rkUtilsFormat.h"
#include "drives/rkDriveConfig.h"
#include "drives/rkDriveLocks.h"
#include "drives/rkStorageSpace.h"
#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformBoundedCall.h"
#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformThread.h"

namespace {

// Whether the argument holds a single comma, which would begin a drive option: ROOT's own commas
// come in pairs.
bool hasOptions(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ',') continue;
        if (i + 1 >= text.size() || text[i + 1] != ',') return true;
        ++i;
    }
    return false;
}

// The roots as the tests take them, checked where a drive that hangs cannot hold the tool; none
// after Ctrl-C.
std::optional<std::vector<rkCliDriveArgument>> checkedRoots(const std::vector<std::string>& texts)
{
    for (const auto& text : texts)
        if (hasOptions(text))
            throw rkCliUsageError("--drive " + rkCliEscaped(text) +
                                  ": clean takes a drive's ROOT only (a comma in ROOT written twice)");
    struct Checking {
        std::vector<rkCliDriveArgument> drives;
        std::string error;
    };
    auto checking = std::make_shared<Checking>();
    const auto result = rkPlatformBoundedCall::run(
        [checking, texts] {
            try {
                for (const auto& text : texts) checking->drives.push_back(rkCliDriveArgument::parse(text));
                rkCliCheckDriveRoots(checking->drives);
            } catch (const rkCliUsageError& e) {
                checking->error = e.what();
            }
        },
        rkPlatformThread::kStopTimeout);
    if (result == rkPlatformBoundedCall::Result::interrupted) return std::nullopt;
    if (result == rkPlatformBoundedCall::Result::timedOut)
        throw rkCliUsageError(
            rkFormat("a drive does not answer: its folder could not be checked within %d s",
                     static_cast<int>(
                         std::chrono::duration_cast<std::chrono::seconds>(rkPlatformThread::kStopTimeout).count())));
    if (!checking->error.empty()) throw rkCliUsageError(checking->error);
    return checking->drives;
}

enum class Cleaned { removed, nothing, inUse, changed, stays };

// Holds the drive as a test does, so that no test starts on it meanwhile and none that runs loses
// its data, and removes its test-data folder as validation does. The lock lives as long as the
// call: one given up on keeps the drive until the program ends.
struct Cleaning {
    explicit Cleaning(std::string driveRoot) : root(std::move(driveRoot)) {}

    void operator()()
    {
        if (!locks.lock(root)) {
            outcome = Cleaned::inUse;
            return;
        }
        if (!locks.unchanged(root)) {
            outcome = Cleaned::changed;
            return;
        }
        rkPlatformFolder drive;
        rkPlatformFolder::Entry found;
        if (!drive.openPath(root) || !drive.entry(rkTestDataLayout::kRootFolder, found)) {
            outcome = Cleaned::nothing;
            return;
        }
        rkDriveConfig config;
        config.applySettings(root, rkDriveConfig::kDefaultCameras, rkDriveConfig::kDefaultBitrateKbps, false);
        outcome = rkStorageSpace::removeTestData(config) > 0 ? Cleaned::removed : Cleaned::stays;
    }

    const std::string root;
    rkDriveLocks locks;
    Cleaned outcome = Cleaned::stays;
};

std::string lineFor(const std::string& root, Cleaned outcome)
{
    const std::string drive = rkCliEscaped(root);
    const std::string folder = rkTestDataLayout::kRootFolder;
    switch (outcome) {
        case Cleaned::removed:
            return drive + ": removed " + folder;
        case Cleaned::nothing:
            return drive + ": nothing to remove (no " + folder + ")";
        case Cleaned::inUse:
            return drive + ": not removed: the drive is in use by another test";
        case Cleaned::changed:
            return drive + ": not removed: the drive changed while it was being cleaned";
        case Cleaned::stays:
            break;
    }
    return drive + ": " + folder +
           " not removed whole: what stays was left in place (another file system mounted in it, or an entry that "
           "cannot be removed)";
}

}  // namespace

rkCliCleanCommand::rkCliCleanCommand(CLI::App& app)
    : command_(app.add_subcommand("clean", std::string("Remove the test data of each drive (its ") +
                                               rkTestDataLayout::kRootFolder +
                                               " folder) and nothing else; a drive under test is left alone"))
{
    command_->add_option("--drive", drives_, "ROOT (a comma in ROOT written twice); repeat for more drives")
        ->required();
}

bool rkCliCleanCommand::chosen() const
{
    return command_->parsed();
}

int rkCliCleanCommand::run(rkCliConsole& console) const
{
    const auto drives = checkedRoots(drives_);
    if (!drives) return rkCliExitAborted;
    int exitCode = rkCliExitOk;
    for (const auto& drive : *drives) {
        auto cleaning = std::make_shared<Cleaning>(drive.root);
        switch (rkCliTestSteps::watchedCall([cleaning] { (*cleaning)(); })) {
            case rkCliTestSteps::Watched::returned:
                break;
            case rkCliTestSteps::Watched::interrupted:
                console.line("Processing Aborted");
                return rkCliExitAborted;
            case rkCliTestSteps::Watched::stalled:
                console.line(
                    rkCliEscaped(drive.root) + ": does not answer: " + rkTestDataLayout::kRootFolder +
                    rkFormat(
                        " not removed (no progress for %d s)",
                        static_cast<int>(
                            std::chrono::duration_cast<std::chrono::seconds>(rkCliTestSteps::kStallTimeout).count())));
                exitCode = rkCliExitValidation;
                continue;
        }
        console.line(lineFor(drive.root, cleaning->outcome));
        if (cleaning->outcome != Cleaned::removed && cleaning->outcome != Cleaned::nothing)
            exitCode = rkCliExitValidation;
    }
    return exitCode;
}
