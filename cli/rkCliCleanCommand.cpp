/*
 * Registers the clean subcommand, turns its --drive texts into checked drives and removes the test
 * data folder of each in turn. The parser must have run before chosen() and the texts mean
 * anything; roots() then parses those texts and run() takes its result. Both are static and share
 * no state with the object.
 */
#include "cli/rkCliCleanCommand.h"

#include <CLI/CLI.hpp>

#include "cli/rkCliConsole.h"
#include "cli/rkCliDriveArgument.h"
#include "cli/rkCliEscape.h"
#include "cli/rkCliUsageError.h"
#include "common/rkUtilsFormat.h"
#include "engine/rkTestDataLayout.h"
#include "runs/rkPreRunClean.h"
#include "runs/rkPreRunRules.h"
#include "runs/rkRunOutcome.h"

namespace {

// Whether the argument holds a single comma, which would begin a drive option: ROOT's own commas
// come in pairs.
bool hasOptions(const std::string& text)
{
    // Steps over each pair: "/a,,b" returns false, while in "/a,,,cameras=2" the third comma
    // stands single and returns true. A lone comma at the very end counts as single too.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ',') continue;
        if (i + 1 >= text.size() || text[i + 1] != ',') return true;
        ++i;
    }
    return false;
}

using Cleaned = rkPreRunClean::Cleaned;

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
        case Cleaned::stalled:
            return drive + ": does not answer: " + folder +
                   rkFormat(" not removed (no progress for %d s)", rkPreRunRules::stallSeconds());
        case Cleaned::stays:
        case Cleaned::interrupted:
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
    // The parser keeps a reference to drives_ and fills it while parsing, so this object must stay
    // in place until then.
    command_->add_option("--drive", drives_, "ROOT (a comma in ROOT written twice); repeat for more drives")
        ->required();
}

bool rkCliCleanCommand::chosen() const
{
    return command_->parsed();
}

std::vector<rkCliDriveArgument> rkCliCleanCommand::roots(const std::vector<std::string>& texts)
{
    // Every text is checked before the first is parsed, because parsing opens folders: a drive
    // option is refused before any drive is touched.
    for (const auto& text : texts)
        if (hasOptions(text))
            throw rkCliUsageError("--drive " + rkCliEscaped(text) +
                                  ": clean takes a drive's ROOT only (a comma in ROOT written twice)");
    std::vector<rkCliDriveArgument> drives;
    for (const auto& text : texts) drives.push_back(rkCliDriveArgument::parse(text));
    rkCliCheckDriveRoots(drives);
    return drives;
}

int rkCliCleanCommand::run(const std::vector<rkCliDriveArgument>& drives, rkCliConsole& console)
{
    int exitCode = rkCliExitOk;
    for (const auto& drive : drives) {
        const Cleaned outcome = rkPreRunClean::clean(drive.root);
        // An interruption ends the command at once: later drives are not visited, and this code
        // replaces one set by an earlier drive.
        if (outcome == Cleaned::interrupted) {
            console.line(rkRunOutcome::aborted().status());
            return rkCliExitAborted;
        }
        console.line(lineFor(drive.root, outcome));
        // A refused drive does not stop the others, and a later success does not reset the code:
        // inUse followed by removed prints two lines and returns rkCliExitValidation.
        if (outcome != Cleaned::removed && outcome != Cleaned::nothing) exitCode = rkCliExitValidation;
    }
    return exitCode;
}
