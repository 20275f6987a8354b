#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/rkPacedFigures.h"
#include "engine/rkStreamJobs.h"

// Everything one playback thread of a drive reads and writes, shared with the run that started it:
// a thread given up on keeps all of it. Each stream plays one camera's recorded file at camera
// pace: frame k is due at start + offset + k / fps, and its lateness is the time from then until
// its record has been read.
struct rkPlaybackJob {
    std::string drivePath;
    // The streams this thread plays: the read-stream folder of the file, the offset in the frame
    // period and the failure state.
    std::vector<std::string> names;
    std::vector<std::int64_t> offsetsNs;
    std::vector<std::shared_ptr<rkStreamRoleState>> states;
    std::uint32_t recordBytes = 0;
    std::uint32_t fps = 25;
    std::int64_t startNs = 0;
    std::shared_ptr<rkPacedFigures> figures;
    std::shared_ptr<std::atomic<std::int64_t>> endNs;
};

// Records `seconds` of a camera's frames (the paced writer's records at that rate) into the
// stream's read-test file and leaves it on the drive, out of the cache. False when its folder or
// file cannot be made; a failed write throws std::system_error.
bool rkPlaybackRecord(const std::string& drivePath, const std::string& name, const rkPayload& payload,
                      std::uint32_t payloadSize, std::uint32_t fps, std::uint32_t seconds);

// The body of a playback thread: plays each of its streams' files from the start, over and over,
// one record per frame; every pass drops the file's cached pages first, so that it reads the drive.
// A frame is never skipped: a player that falls behind stays behind.
void playbackThreadMain(const rkPlaybackJob& job, const std::atomic<bool>& stopRequested);
