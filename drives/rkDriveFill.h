#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// Placeholder files that take a drive to a given fullness before a timed test, so that the test's
// data lands where a full drive's recordings land. They lie in their own folder of the test data
// (KorvelRecordingTest/Placeholders), are made through open folder handles and go with the rest of
// the test data; the next validation removes them too, whatever ended the run before.
class rkDriveFill {
public:
    static constexpr const char* kFolder = "Placeholders";
    static constexpr std::uint32_t kMaxPercent = 99;
    // No placeholder is larger, so that a file system with a small file-size limit takes them.
    static constexpr std::uint64_t kFileBytes = 1ull << 30;

    enum class Status { filled, unsupported, failed, stopped };
    struct Result {
        Status status = Status::filled;
        std::uint64_t placeholderBytes = 0;
        // How full the drive is after the fill, in percent of its size.
        double percentFull = 0.0;
        std::string error;
    };

    // How many bytes of placeholders take a drive of `totalBytes`, `unusedBytes` of them held by
    // no file, to `percent` full while `keepFree` of the `freeBytes` the user may use stay free:
    // 0 for a drive already that full, never more than the room above keepFree, in whole MB.
    // Fullness counts the space the file system keeps back for the system as unused, since the
    // data lands beyond the files, not beyond a count.
    static std::uint64_t placeholderBytes(std::uint64_t totalBytes, std::uint64_t unusedBytes, std::uint64_t freeBytes,
                                          std::uint64_t keepFree, std::uint32_t percent);

    // Fills the drive, keeping keepFreeMB (the test's data and the reserve) free. Placeholders are
    // preallocated, never written, unless `write` asks for it: a file system that cannot
    // preallocate is `unsupported` and nothing of the fill stays. A stop request ends the fill.
    // `progress`, where given, counts the bytes of placeholders on the drive as they get there, so
    // that a caller can tell a long fill from a drive that stopped answering. `stop`, where given,
    // ends the fill like a stop request: a fill given up on while the drive did not answer writes
    // nothing more once the drive answers again.
    static Result fill(const std::string& driveRoot, std::uint32_t percent, double keepFreeMB, bool write,
                       std::atomic<std::uint64_t>* progress = nullptr, const std::atomic<bool>* stop = nullptr);
    // Removes the placeholders; true when none is left.
    static bool remove(const std::string& driveRoot);
};
