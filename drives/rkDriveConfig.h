#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/rkCameraStream.h"
#include "drives/rkTestMode.h"

// One line of the test plan: a drive, its cameras and their bitrate, and one writer and one
// reader stream per camera. A plain value with deep-copy semantics: a copy owns streams of its own.
// A stream is made when it is first asked for, from the drive and bitrate of the last
// createStreams or reconfigureStreams: a test runs only the first camera's streams, so a drive of
// 9999 cameras costs no more than one of a single camera.
class rkDriveConfig {
public:
    // Large enough for any drive root the drive catalogue offers (a Linux mount point can be far
    // longer than a drive letter): a root is never cut to fit.
    static constexpr std::size_t kDriveNameSize = 4096;
    static constexpr const char* kWriterNameFormat = "VC_Cam%.3d_TestW";
    static constexpr const char* kReaderNameFormat = "VC_Cam%.3d_TestR";
    // What a stored configuration may hold, and what a new one starts with.
    static constexpr std::uint32_t kMinCameras = 1;
    static constexpr std::uint32_t kMaxCameras = 9999;
    static constexpr std::uint32_t kMinBitrateKbps = 32;
    static constexpr std::uint32_t kMaxBitrateKbps = 102400;
    static constexpr std::uint32_t kDefaultCameras = 1;
    static constexpr std::uint32_t kDefaultBitrateKbps = 1024;

    rkDriveConfig();
    ~rkDriveConfig();
    rkDriveConfig(const rkDriveConfig& other);
    rkDriveConfig& operator=(const rkDriveConfig& other);

    // Empties the record and destroys its streams.
    void reset();
    // Replaces all streams by `count` writers and `count` readers for the current drive and
    // bitrate, each made on first use.
    bool createStreams(std::uint32_t count);
    bool freeStreams();
    bool reconfigureStreams();
    // Starts the first writer, the first reader or both for a test of that mode.
    int startStreams(rkTestMode mode, const rkStreamStartGate& gate = nullptr);

    // Stores a complete configuration as the drive configuration dialog does on "Add"/"Save".
    void applySettings(const std::string& drive, std::uint32_t cameras, std::uint32_t bitrate, bool ignore);

    // False (and nothing stored) for a name of kDriveNameSize bytes or more.
    bool setDriveName(const std::string& name);
    std::string driveNameText() const { return driveName_; }
    std::uint32_t bitrateKbps() const { return bitrateKbps_; }
    // Reaches the streams with the next createStreams or reconfigureStreams.
    void setBitrateKbps(std::uint32_t kbps) { bitrateKbps_ = kbps; }
    // A configured slot holds a drive of the plan; a free one keeps its name until it is reset.
    bool isConfigured() const { return configured_; }
    void markFree() { configured_ = false; }
    // An ignored drive stays in the plan and takes no part in a test.
    bool isIgnored() const { return ignored_; }
    std::uint32_t cameraCount() const { return cameraCount_; }
    // The days of recording the drive should hold; 0 when none are asked (rkRetentionFigures).
    std::uint32_t retentionDays() const { return retentionDays_; }
    void setRetentionDays(std::uint32_t days) { retentionDays_ = days; }
    // Stream `index` of the cameras, made now if it is the first use; null beyond cameraCount().
    // If memory runs out, the exception reaches the caller and the record stays as it was.
    rkCameraStream* writer(std::uint32_t index) const;
    rkCameraStream* reader(std::uint32_t index) const;

private:
    using Streams = std::vector<std::unique_ptr<rkCameraStream>>;
    rkCameraStream* stream(Streams& streams, const char* nameFormat, std::uint32_t index) const;

    std::string driveName_;
    std::uint32_t bitrateKbps_ = 0;
    bool ignored_ = false;
    bool configured_ = false;
    std::uint32_t cameraCount_ = 0;
    std::uint32_t retentionDays_ = 0;
    // What every stream carries, as of the last createStreams or reconfigureStreams.
    std::string streamDrive_;
    std::uint32_t streamBitrateKbps_ = 0;
    // The streams made so far, by index; the rest are null or beyond the end. A stream may be made
    // on a worker's thread (the read-test data) while the receiver samples another.
    mutable std::mutex streamsMutex_;
    mutable Streams writers_;
    mutable Streams readers_;
};
