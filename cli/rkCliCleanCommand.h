#pragma once

#include <string>
#include <vector>

#include "cli/rkCliDriveArgument.h"

namespace CLI {
class App;
}
class rkCliConsole;

// `clean --drive ROOT`: removes the test data a run left on each drive (its KorvelRecordingTest
// folder) by the removal validation makes before a test, and nothing else; a drive under test is
// refused.
class rkCliCleanCommand {
public:
    // Adds the command to the parser.
    explicit rkCliCleanCommand(CLI::App& app);

    bool chosen() const;
    const std::vector<std::string>& driveTexts() const { return drives_; }
    // The drives of the --drive texts; throws rkCliUsageError for a root that is no folder, the same
    // folder twice or a drive option. Looks at the drives: run where one that hangs cannot hold the
    // program.
    static std::vector<rkCliDriveArgument> roots(const std::vector<std::string>& texts);
    // One line per drive; the exit code.
    static int run(const std::vector<rkCliDriveArgument>& drives, rkCliConsole& console);

private:
    CLI::App* command_;
    std::vector<std::string> drives_;
};
