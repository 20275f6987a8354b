#pragma once

#include "runs/rkRunStreams.h"

// The streams a run drives for real: each drive's first writer and first reader, which move data as
// fast as the drive takes it.
class rkRunCameraStreams : public rkRunStreams {
public:
    // Holds no state of its own: one serves every run.
    static rkRunCameraStreams& instance();

    void start(rkDriveConfig& drive, rkTestMode mode, const rkStreamStartGate& gate) override;
    bool isRunning(const rkDriveConfig& drive, Direction direction) const override;
    void requestStop(const rkDriveConfig& drive, Direction direction) override;
    void stopBy(const rkDriveConfig& drive, Direction direction,
                std::chrono::steady_clock::time_point deadline) override;
    Sample sample(const rkDriveConfig& drive, Direction direction, bool atStop) const override;
};
