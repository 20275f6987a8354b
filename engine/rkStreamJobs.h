#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/rkStreamCounters.h"
#include "engine/rkStreamFailure.h"
#include "engine/rkStreamReserve.h"

// What a writer or reader thread shares with its stream. A run owns a fresh state: a thread that
// had to be abandoned keeps its own and can never reach the stream's next run.
struct rkStreamRoleState {
    rkStreamCounters counters;
    std::atomic<std::int32_t> fileIndex{0};
    std::atomic<double> currentFileMB{0.0};
    std::atomic<rkStreamFailure> failure{rkStreamFailure::none};
    std::atomic<int> failureError{0};
    // For a thread given up on at its stop (stalled): how long after the stop it was waited for.
    std::atomic<std::int64_t> stopWaitedMs{0};

    // Time the writer could not create or open its next file (out of inodes, its folder replaced,
    // permission lost) while it kept trying: the spells that ended, and when the one going on
    // began (0: none), on the monotonic clock.
    std::atomic<std::int64_t> blockedMs{0};
    std::atomic<std::int64_t> blockedSinceMs{0};
    std::atomic<int> blockedError{0};

    // A stream that could not write for longer than this has failed, whatever its average.
    static constexpr std::int64_t kMaxBlockedMs = 2000;

    // The first failure of a run is the one kept.
    void fail(rkStreamFailure what, int error = 0)
    {
        rkStreamFailure expected = rkStreamFailure::none;
        if (failure.compare_exchange_strong(expected, what)) failureError.store(error);
    }
    void startBlocked(std::int64_t nowMs, int error);
    void endBlocked(std::int64_t nowMs);
    std::int64_t blockedForMs(std::int64_t nowMs) const;
    // The failure, or failing that a writer that could not write for longer than kMaxBlockedMs.
    std::string failureText() const;
};

using rkPayload = std::shared_ptr<const std::vector<std::uint8_t>>;

// Streams started with a gate that is shut wait, using no processor, until it opens, and then
// begin together: starting a thousand streams is not slowed by the work of those already started.
// Whoever shuts a gate opens it (stored true and notified) before it asks any stream to stop.
using rkStreamStartGate = std::shared_ptr<std::atomic<bool>>;
void rkWaitForGate(const rkStreamStartGate& gate);

// Everything one writer thread reads, copied or shared when it starts.
struct rkWriterJob {
    std::string name;
    std::string drivePath;
    rkPayload payload;
    std::uint32_t payloadSize = 0;
    double fileLimitMB = 1024.0;
    // The free space the writer leaves on the drive, and how often it looks.
    double reserveMB = rkStreamReserve::kMB;
    double reserveCheckMB = rkStreamReserve::kCheckEveryMB;
    std::shared_ptr<rkStreamRoleState> state;
    rkStreamStartGate gate;
};

struct rkReaderJob {
    std::string name;
    std::string drivePath;
    std::uint32_t payloadSize = 0;
    std::shared_ptr<rkStreamRoleState> state;
    rkStreamStartGate gate;
};

void writerThreadMain(const rkWriterJob& job, const std::atomic<bool>& stopRequested);
void readerThreadMain(const rkReaderJob& job, const std::atomic<bool>& stopRequested);
