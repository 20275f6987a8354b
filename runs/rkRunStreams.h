#pragma once

#include <chrono>
#include <string>

#include "drives/rkTestMode.h"
#include "engine/rkStreamCounters.h"
#include "engine/rkStreamJobs.h"

class rkDriveConfig;

// What a throughput run does with the streams of its drives: starts them, asks them to stop, waits
// for them and reads their figures. The run reaches the streams through this alone, so that its
// own rules (one stop deadline for every drive, each drive judged at its own stop, the verdicts)
// hold over any streams; rkRunCameraStreams are the real ones.
class rkRunStreams {
public:
    enum class Direction { write, read };
    // One direction's figures at one moment.
    struct Sample {
        // The bytes the direction has moved to the drive and the span they took.
        rkStreamCounters::Measure moved;
        // Why the direction's thread ended on its own or measured nothing; empty when it did not fail.
        std::string failure;
    };

    virtual ~rkRunStreams() = default;

    // Starts the directions the mode measures; with a gate that is shut, they begin once it opens.
    virtual void start(rkDriveConfig& drive, rkTestMode mode, const rkStreamStartGate& gate) = 0;
    virtual bool isRunning(const rkDriveConfig& drive, Direction direction) const = 0;
    // Sets the stop flag only: streams asked all at once share one wait afterwards. A direction
    // given up on tells the wait from the latest request: asked again when the wait is cut short,
    // it tells the shorter wait.
    virtual void requestStop(const rkDriveConfig& drive, Direction direction) = 0;
    // Waits for the direction's thread until the deadline, then gives it up (a failure of its own).
    virtual void stopBy(const rkDriveConfig& drive, Direction direction,
                        std::chrono::steady_clock::time_point deadline) = 0;
    // With atStop, the span ends at the moment the thread stopped on request, so that a direction
    // is judged at its own stop, not whenever another drive's stop let it be read.
    virtual Sample sample(const rkDriveConfig& drive, Direction direction, bool atStop) const = 0;
};
