#pragma once

#include <string>

// Removes a drive's test-data folder on its own (korvel-stt clean): under the drive's lock, as
// validation removes it before a test, and under the rule every step before the timed phase keeps
// toward a drive that stops answering and toward a stop request.
namespace rkPreRunClean {

enum class Cleaned {
    removed,
    // There was no test-data folder.
    nothing,
    // Another test holds the drive.
    inUse,
    // The drive under the root changed (another mounted) while it was being held.
    changed,
    // Something stays: another file system mounted inside, or an entry that cannot be removed.
    stays,
    // No progress for the stall time; the removal is given up and keeps the drive's lock.
    stalled,
    interrupted,
};

Cleaned clean(const std::string& root);

}  // namespace rkPreRunClean
