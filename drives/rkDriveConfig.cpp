#include "drives/rkDriveConfig.h"

#include <cstring>

#include "drives/rkTestMode.h"
#include "engine/rkUtilsFormat.h"

rkDriveConfig::rkDriveConfig()
{
    driveName[0] = '\0';
}

rkDriveConfig::~rkDriveConfig()
{
    freeStreams();
}

rkDriveConfig::rkDriveConfig(const rkDriveConfig& other) : rkDriveConfig()
{
    *this = other;
}

rkDriveConfig& rkDriveConfig::operator=(const rkDriveConfig& other)
{
    if (&other == this) return *this;
    std::memcpy(driveName, other.driveName, kDriveNameSize);
    driveName[kDriveNameSize - 1] = '\0';
    bitrateKbps = other.bitrateKbps;
    ignored = other.ignored;
    configured = other.configured;
    createStreams(other.cameraCount_);
    for (std::uint32_t i = 0; i < cameraCount_; ++i) {
        *writers_[i] = *other.writers_[i];
        *readers_[i] = *other.readers_[i];
    }
    return *this;
}

void rkDriveConfig::reset()
{
    freeStreams();
    driveName[0] = '\0';
    bitrateKbps = 0;
    ignored = 0;
    configured = 0;
}

bool rkDriveConfig::createStreams(std::uint32_t count)
{
    freeStreams();
    std::vector<std::unique_ptr<rkCameraStream>> writers;
    std::vector<std::unique_ptr<rkCameraStream>> readers;
    writers.reserve(count);
    readers.reserve(count);
    const std::string drive = driveName;
    for (std::uint32_t i = 0; i < count; ++i) {
        const int index = static_cast<int>(i);
        writers.push_back(std::make_unique<rkCameraStream>(rkFormat(kWriterNameFormat, index), drive, bitrateKbps));
        readers.push_back(std::make_unique<rkCameraStream>(rkFormat(kReaderNameFormat, index), drive, bitrateKbps));
    }
    // Only a complete set is taken over, so the count always matches the streams held.
    writers_ = std::move(writers);
    readers_ = std::move(readers);
    cameraCount_ = count;
    return true;
}

bool rkDriveConfig::freeStreams()
{
    writers_.clear();
    readers_.clear();
    cameraCount_ = 0;
    return true;
}

bool rkDriveConfig::reconfigureStreams()
{
    const std::string drive = driveName;
    for (std::uint32_t i = 0; i < cameraCount_; ++i) {
        const int index = static_cast<int>(i);
        writers_[i]->configure(bitrateKbps, rkFormat(kWriterNameFormat, index), drive);
        readers_[i]->configure(bitrateKbps, rkFormat(kReaderNameFormat, index), drive);
    }
    return true;
}

int rkDriveConfig::startStreams(std::int32_t mode)
{
    if (cameraCount_ == 0) return 1;
    if (rkModeMeasuresWrite(mode)) writers_[0]->startWriter();
    if (rkModeMeasuresRead(mode)) readers_[0]->startReader();
    return 1;
}

void rkDriveConfig::applySettings(const std::string& drive, std::uint32_t cameras, std::uint32_t bitrate,
                                  bool ignore)
{
    setDriveName(drive);
    createStreams(cameras);
    bitrateKbps = bitrate;
    reconfigureStreams();
    configured = 1;
    ignored = ignore ? 1 : 0;
}

bool rkDriveConfig::setDriveName(const std::string& name)
{
    if (name.size() >= kDriveNameSize) return false;
    std::memcpy(driveName, name.c_str(), name.size() + 1);
    return true;
}
