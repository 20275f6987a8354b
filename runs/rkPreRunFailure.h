#pragma once

#include <string>
#include <vector>

#include "runs/rkRunOutcome.h"

// How the steps before the timed phase ended.
enum class rkPreRunOutcome { succeeded, failed, aborted };

// What a failed step tells the reports and the last line: the drive, the step and its figures,
// and the whole line.
struct rkPreRunFailure {
    std::string drive;
    std::string reason;
    std::string result;
    // The drive stopped answering: it is not asked again.
    bool hangs = false;
    // The drives were ready only after the start time asked for.
    bool late = false;

    // A drive's failure as a validation's last line tells it.
    static rkPreRunFailure reported(const std::string& drive, const std::string& reason);
    // A drive that made no progress for the stall time in the step named in words.
    static rkPreRunFailure notAnswering(const std::string& drive, const std::string& step);

    // How a test whose steps before the timed phase ended so ended: aborted when they were, failed to
    // start or in validation for the failed step's whole line, unfinished when they succeeded.
    rkRunOutcome outcomeOf(rkPreRunOutcome step) const;

    // The drive found not answering, not to be asked again; none when none was.
    std::vector<std::string> silentDrives() const
    {
        return hangs ? std::vector<std::string>{drive} : std::vector<std::string>();
    }
};
