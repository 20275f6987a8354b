#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/rkCameraStream.h"

// One line of the test plan: a drive, its cameras and their bitrate, and one writer and one
// reader stream per camera. A plain value with deep-copy semantics: a copy owns streams of its own.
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
    // bitrate. If memory runs out midway the record is left without streams and the exception
    // reaches the caller.
    bool createStreams(std::uint32_t count);
    bool freeStreams();
    bool reconfigureStreams();
    // Starts the first writer, the first reader or both for a test of that mode.
    int startStreams(std::int32_t mode);

    // Stores a complete configuration as the drive configuration dialog does on "Add"/"Save".
    void applySettings(const std::string& drive, std::uint32_t cameras, std::uint32_t bitrate, bool ignore);

    // Bounded copy into driveName; false (and nothing stored) for a name that does not fit.
    bool setDriveName(const std::string& name);
    std::string driveNameText() const { return driveName; }
    std::uint32_t cameraCount() const { return cameraCount_; }
    rkCameraStream* writer(std::uint32_t index) const { return writers_[index].get(); }
    rkCameraStream* reader(std::uint32_t index) const { return readers_[index].get(); }

    char driveName[kDriveNameSize];
    std::uint32_t bitrateKbps = 0;
    std::uint8_t ignored = 0;
    std::uint8_t configured = 0;

private:
    std::uint32_t cameraCount_ = 0;
    std::vector<std::unique_ptr<rkCameraStream>> writers_;
    std::vector<std::unique_ptr<rkCameraStream>> readers_;
};
