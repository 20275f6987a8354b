/*
 * Keeps one drive's settings and the camera streams made from them. Setters change only the plain
 * settings; createStreams and reconfigureStreams copy drive and bitrate into the stream settings,
 * which stream() uses when a stream is first asked for. A mutex guards the stream lists, their
 * settings and the changes to the camera count, and streams are destroyed outside it because that
 * can take seconds.
 */
#include "drives/rkDriveConfig.h"

#include "drives/rkTestMode.h"
#include "common/rkUtilsFormat.h"

rkDriveConfig::rkDriveConfig() = default;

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
    // Needed for more than speed: freeStreams below would destroy the very streams that are to be
    // copied.
    if (&other == this) return *this;
    driveName_ = other.driveName_;
    bitrateKbps_ = other.bitrateKbps_;
    ignored_ = other.ignored_;
    configured_ = other.configured_;
    retentionDays_ = other.retentionDays_;
    // Comes before the lock because freeStreams takes the same mutex, which cannot be locked twice
    // by one thread.
    freeStreams();
    // Takes both mutexes without deadlock, even if two threads assign the same pair of records in
    // opposite directions.
    std::scoped_lock lock(streamsMutex_, other.streamsMutex_);
    cameraCount_ = other.cameraCount_;
    streamDrive_ = other.streamDrive_;
    streamBitrateKbps_ = other.streamBitrateKbps_;
    // A stream the source has not made yet would be made from the same settings here: only the
    // made ones are copied.
    const auto copyMade = [&](const Streams& from, Streams& to, const char* nameFormat) {
        // Equal length keeps each stream at its camera's index; the slots skipped below stay null
        // and are filled on first use.
        to.resize(from.size());
        for (std::size_t i = 0; i < from.size(); ++i) {
            if (!from[i]) continue;
            to[i] = std::make_unique<rkCameraStream>(rkFormat(nameFormat, static_cast<int>(i)), streamDrive_,
                                                     streamBitrateKbps_);
            *to[i] = *from[i];
        }
    };
    copyMade(other.writers_, writers_, kWriterNameFormat);
    copyMade(other.readers_, readers_, kReaderNameFormat);
    return *this;
}

void rkDriveConfig::reset()
{
    freeStreams();
    driveName_.clear();
    bitrateKbps_ = 0;
    ignored_ = false;
    configured_ = false;
    retentionDays_ = 0;
}

// Only the count and the settings are recorded here. Pointers handed out earlier by writer() or
// reader() are invalid afterwards, since the old streams are destroyed.
bool rkDriveConfig::createStreams(std::uint32_t count)
{
    freeStreams();
    std::lock_guard lock(streamsMutex_);
    streamDrive_ = driveName_;
    streamBitrateKbps_ = bitrateKbps_;
    cameraCount_ = count;
    return true;
}

bool rkDriveConfig::freeStreams()
{
    Streams writers, readers;
    {
        std::lock_guard lock(streamsMutex_);
        writers.swap(writers_);
        readers.swap(readers_);
        cameraCount_ = 0;
    }
    // Destroying a stream stops its threads, which may take seconds: not under the lock.
    writers.clear();
    readers.clear();
    return true;
}

// Updates the settings for streams still to be made and configures those already made in place, so
// pointers to them stay valid.
bool rkDriveConfig::reconfigureStreams()
{
    std::lock_guard lock(streamsMutex_);
    streamDrive_ = driveName_;
    streamBitrateKbps_ = bitrateKbps_;
    const auto apply = [this](Streams& streams, const char* nameFormat) {
        for (std::size_t i = 0; i < streams.size(); ++i)
            if (streams[i])
                streams[i]->configure(streamBitrateKbps_, rkFormat(nameFormat, static_cast<int>(i)), streamDrive_);
    };
    apply(writers_, kWriterNameFormat);
    apply(readers_, kReaderNameFormat);
    return true;
}

rkCameraStream* rkDriveConfig::stream(Streams& streams, const char* nameFormat, std::uint32_t index) const
{
    std::lock_guard lock(streamsMutex_);
    if (index >= cameraCount_) return nullptr;
    // Asking for index 2 of an empty list makes three slots and leaves 0 and 1 null. Growing the
    // list moves the owning pointers, not the streams, so addresses returned before still hold.
    if (index >= streams.size()) streams.resize(index + 1);
    if (!streams[index])
        streams[index] = std::make_unique<rkCameraStream>(rkFormat(nameFormat, static_cast<int>(index)), streamDrive_,
                                                          streamBitrateKbps_);
    return streams[index].get();
}

rkCameraStream* rkDriveConfig::writer(std::uint32_t index) const
{
    return stream(writers_, kWriterNameFormat, index);
}

rkCameraStream* rkDriveConfig::reader(std::uint32_t index) const
{
    return stream(readers_, kReaderNameFormat, index);
}

int rkDriveConfig::startStreams(rkTestMode mode, const rkStreamStartGate& gate)
{
    // Without cameras writer(0) and reader(0) would be null; the return value is 1 in this case
    // too.
    if (cameraCount_ == 0) return 1;
    if (rkModeMeasuresWrite(mode)) writer(0)->startWriter(gate);
    if (rkModeMeasuresRead(mode)) reader(0)->startReader(gate);
    return 1;
}

void rkDriveConfig::applySettings(const std::string& drive, std::uint32_t cameras, std::uint32_t bitrate, bool ignore)
{
    setDriveName(drive);
    createStreams(cameras);
    bitrateKbps_ = bitrate;
    // createStreams ran while the former bitrate was still set, so this call is what brings the
    // new one to the streams.
    reconfigureStreams();
    configured_ = true;
    ignored_ = ignore;
}

bool rkDriveConfig::setDriveName(const std::string& name)
{
    if (name.size() >= kDriveNameSize) return false;
    driveName_ = name;
    return true;
}
