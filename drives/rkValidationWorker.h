#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drives/rkDriveConfig.h"
#include "drives/rkDriveLocks.h"
#include "drives/rkTestSettings.h"
#include "common/rkWorkerChannel.h"
#include "platform/rkPlatformWorker.h"

// The validation worker's pauses after each step, so that a person can read each line of the
// dialog; tests shorten them.
struct rkValidationPauses {
    std::chrono::milliseconds afterRemoval{1000};
    std::chrono::milliseconds afterSpaceCheck{2000};
    std::chrono::milliseconds afterReadData{1000};
    std::chrono::milliseconds afterFinish{1000};

    // For a receiver that reads no dialog: the command line prints each line and goes on.
    static constexpr rkValidationPauses none()
    {
        return {std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                std::chrono::milliseconds(0)};
    }
};

// Prepares every configured drive of the plan for a throughput test on a thread of its own: old
// test data removed, free space compared with the need, read-test data written for a read test.
// It reports each step through its channel and ends after a failure or the finish.
class rkValidationWorker : public rkPlatformWorker {
public:
    // kDriveInUse: another test holds the drive named; reported in the removal stage, before
    // anything is removed, and the worker ends. kDriveChanged: the drive's root no longer names
    // the folder that was locked (unmounted, another drive mounted there); the worker ends.
    enum Code { kProgress = 100, kFailed = 101, kError = 102, kDriveInUse = 103, kDriveChanged = 104 };
    enum Stage {
        kStageStart = 0,
        kStageRemoveOldData = 1,
        kStageCheckSpace = 2,
        kStageCreateReadData = 3,
        kStageFinish = 4
    };

    using Pauses = rkValidationPauses;

    // Takes a copy of the settings' slots: a worker that has to be abandoned must never reach the
    // plan, which lives on after it. The worker locks every configured drive into
    // `locks` before it removes anything; whoever runs the test afterwards keeps the set alive
    // until the test has ended. Without a set the worker holds its own until it has finished.
    explicit rkValidationWorker(const rkTestSettings& settings, Pauses pauses = {},
                                std::shared_ptr<rkDriveLocks> locks = nullptr);

    // Starts the worker; a worker object runs once.
    void start(std::shared_ptr<rkWorkerChannel> channel);

    // Safe to ask at any time from any thread, for a watcher that tells a drive that no longer
    // answers from a long step: the drive and stage the worker is on now (empty before the first
    // drive).
    std::string activeDrive() const;
    std::int32_t activeStage() const { return stage(); }

    // What the latest report is about; read while handling it.
    std::int32_t stage() const;
    std::string driveName() const;
    std::string spaceText() const;
    // The figures behind the space text of the latest space check.
    double requiredMB() const;
    double availableMB() const;
    // The latest report is a drive's finished space check, whose figures the two above hold.
    bool reportsSpaceCheck() const;
    // What the system said of the error behind a kError report (empty when it said nothing); the
    // report's stage and drive are those the worker was at.
    std::string errorText() const;

    struct Context;

private:
    std::shared_ptr<Context> context_;
};
