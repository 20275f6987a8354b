#pragma once

#include <stdexcept>
#include <string>

// A mistake in the arguments: shown as one line, exit code 2, nothing written to any drive.
class rkCliUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Exit codes that scripts rely on.
enum rkCliExit : int {
    rkCliExitOk = 0,
    rkCliExitInsufficient = 1,  // or, for a copy, a failed copy; for a merge, a drive with a problem
    rkCliExitUsage = 2,
    rkCliExitValidation = 3,
    rkCliExitHostMissing = 3,  // merge: a host of the hosts file sent no report, or a host's test was stopped
    rkCliExitReport = 4,       // the JSON report could not be written, whatever the test's outcome
    rkCliExitStopped = 5,      // the timed phase was stopped before its end: not proven, whatever its figures
    rkCliExitAborted = 130,
};
