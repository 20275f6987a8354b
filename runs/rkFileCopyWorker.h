#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "common/rkWorkerChannel.h"
#include "platform/rkPlatformClock.h"
#include "platform/rkPlatformWorker.h"

// The file copy worker's pause after the reports of stages 0 to 3, so that a person can read each
// line of the dialog; tests shorten it.
struct rkFileCopyPauses {
    std::chrono::milliseconds afterStage{1000};

    // For a receiver that reads no dialog: the command line prints each line and goes on.
    static constexpr rkFileCopyPauses none() { return {std::chrono::milliseconds(0)}; }
};

// The file copy test on a thread of its own: checks the free space of both drives, writes a source
// file of the chosen size, copies it to the destination drive and stamps the time around the copy.
class rkFileCopyWorker : public rkPlatformWorker {
public:
    enum Code {
        kProgress = 100,
        kSourceSpace = 101,
        kDestinationSpace = 102,
        kSourceFolder = 103,
        kSourceFile = 104,
        kDestinationFolder = 105,
        kCopyFailed = 106,
        kException = 107,
        // Another test holds one of the two drives; nothing was written or removed.
        kDriveInUse = 108,
    };
    enum Stage { kStageStart, kStageSourceSpace, kStageDestinationSpace, kStageFiles, kStageCopy, kStageFinished };

    static constexpr std::uint32_t kBlockBytes = 1024;
    // The file sizes a test may ask for, and the main window's starting value.
    static constexpr std::uint32_t kMinFileSizeMB = 1;
    static constexpr std::uint32_t kMaxFileSizeMB = 65000;
    static constexpr std::uint32_t kDefaultFileSizeMB = 128;
    static constexpr const char* kSourceFileName = "sourceFile.vft";
    static constexpr const char* kDestinationFileName = "destFile.vft";

    using Pauses = rkFileCopyPauses;

    // What the worker leaves for its receiver; every field is written before a report and read
    // while it is handled, except stage, which may be read at any time.
    struct Results {
        std::atomic<std::int32_t> stage{kStageStart};
        rkPlatformClock::LocalTime copyStartTime{};
        // Milliseconds of the monotonic clock: the copy time is the drives', whatever the system
        // time does meanwhile.
        std::int64_t copyStartMs = 0;
        rkPlatformClock::LocalTime copyEndTime{};
        std::int64_t copyEndMs = 0;
        // A finer measure of the same interval, for a rate when the stamps are too coarse.
        std::chrono::steady_clock::duration copyDuration{};
        double sourceFreeMB = 0.0;
        double destinationFreeMB = 0.0;
        // The drive another test holds, with kDriveInUse.
        std::string busyDrive;
    };

    rkFileCopyWorker(const std::string& sourceDrive, const std::string& destinationDrive, std::uint32_t fileSizeMB,
                     Pauses pauses = {});

    // Starts the worker; a worker object runs once. A stop is seen at the worker's next polling
    // point, the copy's chunks included, and every chunk on a drive counts as progress.
    void start(std::shared_ptr<rkWorkerChannel> channel);

    const Results& results() const;
    std::uint32_t fileSizeMB() const { return fileSizeMB_; }
    std::int32_t copyTimeMs() const { return copyTimeMs(results()); }
    double transferRateMBps() const { return transferRateMBps(results(), fileSizeMB_); }

    static std::int32_t copyTimeMs(const Results& results);
    static double transferRateMBps(const Results& results, std::uint32_t fileSizeMB);

    // Copy time as the stamps give it; the rate from it, or from the finer measure when the stamps
    // give no positive time (a fast copy of a small file), never inf, nan or negative.
    static double transferRate(std::uint32_t fileSizeMB, std::int32_t copyTimeMs,
                               std::chrono::steady_clock::duration fineDuration);

    struct Context;

private:
    std::uint32_t fileSizeMB_;
    std::shared_ptr<Context> context_;
};
