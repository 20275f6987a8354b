/*
 * Forwards each stream operation to a single stream per direction, the drive's writer 0 or reader
 * 0, looked up again on every call from the direction given. Starting goes to the drive as a whole
 * with the mode and the gate, while asking, stopping and sampling act on one direction and leave
 * the other as it is.
 */
#include "runs/rkRunCameraStreams.h"

#include "drives/rkDriveConfig.h"

rkRunCameraStreams& rkRunCameraStreams::instance()
{
    static rkRunCameraStreams streams;
    return streams;
}

void rkRunCameraStreams::start(rkDriveConfig& drive, rkTestMode mode, const rkStreamStartGate& gate)
{
    drive.startStreams(mode, gate);
}

bool rkRunCameraStreams::isRunning(const rkDriveConfig& drive, Direction direction) const
{
    return direction == Direction::write ? drive.writer(0)->isWriterRunning() : drive.reader(0)->isReaderRunning();
}

void rkRunCameraStreams::requestStop(const rkDriveConfig& drive, Direction direction)
{
    if (direction == Direction::write)
        drive.writer(0)->requestStopWriter();
    else
        drive.reader(0)->requestStopReader();
}

void rkRunCameraStreams::stopBy(const rkDriveConfig& drive, Direction direction,
                                std::chrono::steady_clock::time_point deadline)
{
    if (direction == Direction::write)
        drive.writer(0)->stopWriterBy(deadline);
    else
        drive.reader(0)->stopReaderBy(deadline);
}

rkRunStreams::Sample rkRunCameraStreams::sample(const rkDriveConfig& drive, Direction direction, bool atStop) const
{
    if (direction == Direction::write) {
        const rkCameraStream& writer = *drive.writer(0);
        // A braced list is evaluated left to right, so the measure is taken before the failure is
        // read.
        return {writer.writeMeasure(atStop), writer.writerFailure()};
    }
    const rkCameraStream& reader = *drive.reader(0);
    return {reader.readMeasure(atStop), reader.readerFailure()};
}
