#pragma once

#include <string>
#include <vector>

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
    // One line per drive; the exit code. Throws rkCliUsageError for a root that is no folder, the
    // same folder twice or a drive option, before any drive is touched.
    int run(rkCliConsole& console) const;

private:
    CLI::App* command_;
    std::vector<std::string> drives_;
};
