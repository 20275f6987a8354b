#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/rkPacedFigures.h"
#include "engine/rkStreamJobs.h"

class rkPacedSchedule;

// What the paced loop waits on: the monotonic clock in a run, a clock of their own in tests.
class rkPacedClock {
public:
    virtual ~rkPacedClock() = default;
    virtual std::int64_t nowNs() = 0;
    virtual void sleepUntil(std::int64_t ns) = 0;
};

// Where the paced loop hands a camera's frame.
class rkPacedSink {
public:
    enum class Outcome {
        written,
        lost,    // no file takes it now
        retired  // the camera writes no more
    };
    virtual ~rkPacedSink() = default;
    virtual Outcome write(std::uint32_t camera) = 0;
};

// Serves the schedule until the stop flag is set or no frame is left before the end (endNs, which
// the run may bring forward while it runs; a frame due at endNs is not the run's): sleeps until the next frame is due,
// writes it, and has the schedule take the time. Closes the schedule at the end.
void rkPacedLoop(rkPacedSchedule& schedule, rkPacedClock& clock, rkPacedSink& sink, rkPacedFigures& figures,
                 const std::atomic<bool>& stop, const std::atomic<std::int64_t>& endNs);

// Everything one paced writer thread of a drive reads and writes, shared with the run that started
// it: a thread given up on keeps all of it.
struct rkPacedJob {
    std::string drivePath;
    // The cameras this thread serves: their stream names, offsets in the frame period and states.
    std::vector<std::string> names;
    std::vector<std::int64_t> offsetsNs;
    std::vector<std::shared_ptr<rkStreamRoleState>> states;
    rkPayload payload;
    std::uint32_t payloadSize = 0;
    std::uint32_t fps = 25;
    std::uint32_t capacity = 50;
    std::int64_t startNs = 0;
    double fileLimitMB = 1024.0;
    double reserveMB = rkStreamReserve::kMB;
    double reserveCheckMB = rkStreamReserve::kCheckEveryMB;
    std::shared_ptr<rkPacedFigures> figures;
    std::shared_ptr<std::atomic<std::int64_t>> endNs;
};

// The body of a paced writer thread on the monotonic clock: opens each camera's stream folder,
// serves the schedule, and puts every camera's last file on the drive.
void pacedWriterThreadMain(const rkPacedJob& job, const std::atomic<bool>& stopRequested);

// The monotonic clock the writers and the run share, in nanoseconds.
std::int64_t rkPacedNowNs();
