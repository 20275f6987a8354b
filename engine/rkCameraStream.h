#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/rkStreamJobs.h"
#include "platform/rkPlatformThread.h"

// One simulated camera stream on one drive, with a writer role (the tree of ".vit" files) and a
// reader role (the one-minute read-test file). Payload buffers are made when a role first needs
// them, so that streams that never run cost no payload memory.
class rkCameraStream {
public:
    static constexpr std::uint32_t kFrameRate = 25;
    static constexpr double kFileLimitMB = 1024.0;
    // A writer or reader needs little stack: its buffers are on the heap. A small one lets a plan
    // of hundreds of drives start all its threads within a limited address space.
    static constexpr std::size_t kThreadStackBytes = 256 * 1024;
    // writeReadTestData's result when the read-test folder cannot be made.
    static constexpr std::int32_t kReadFolderMissing = -1001;

    rkCameraStream(const std::string& name, const std::string& drivePath, std::uint32_t bitrateKbps);
    ~rkCameraStream();
    rkCameraStream(const rkCameraStream&) = delete;
    // Copies the settings (the file limit and the reserve among them) and the payload bytes;
    // threads, counters and time stamps stay as they are.
    rkCameraStream& operator=(const rkCameraStream& other);

    // Payload bytes of one frame: bitrate × 128 bytes per second over 25 frames, rounded up.
    static std::uint32_t payloadSize(std::uint32_t bitrateKbps);

    // Precondition: neither role runs.
    bool configure(std::uint32_t bitrateKbps, const std::string& name, const std::string& drivePath);

    // With a gate that is shut, the role's thread begins once the gate opens.
    void startWriter(const rkStreamStartGate& gate = nullptr);
    void stopWriter();
    void startReader(const rkStreamStartGate& gate = nullptr);
    void stopReader();
    // Stopping many streams at once: ask them all first, then wait for each against one deadline.
    // A role given up on tells the wait from the latest request: one asked again when the wait
    // was cut short (Ctrl-C) tells the time it was given then.
    void requestStopWriter();
    void requestStopReader();
    void stopWriterBy(std::chrono::steady_clock::time_point deadline);
    void stopReaderBy(std::chrono::steady_clock::time_point deadline);
    bool isWriterRunning() const { return writerThread_.isRunning(); }
    bool isReaderRunning() const { return readerThread_.isRunning(); }

    // Writes the read-test file `passes` times over; 1, or kReadFolderMissing. A failed write
    // throws std::system_error to the caller.
    std::int32_t writeReadTestData(std::uint32_t passes);

    double getAverageWriteRate() const;
    double getAverageReadRate() const;
    // The averages up to the moment the role's thread stopped on request (the writer once its
    // last data was on the drive), so that a direction is judged at its own stop, not at whatever
    // moment another thread's stop let it be read; up to now when it has not stopped so.
    double getAverageWriteRateAtStop() const;
    double getAverageReadRateAtStop() const;
    // What the role's current run has moved and over which span, read at once (see
    // rkStreamCounters::measure).
    rkStreamCounters::Measure writeMeasure(bool atStop) const;
    rkStreamCounters::Measure readMeasure(bool atStop) const;

    const std::string& name() const { return name_; }
    const std::string& drivePath() const { return drivePath_; }
    std::uint32_t frameRate() const { return frameRate_; }
    std::uint32_t bitrateKbps() const { return bitrateKbps_; }
    std::uint32_t writeFrameSize() const { return writeFrameSize_; }
    std::uint32_t readFrameSize() const { return readFrameSize_; }
    // Whether the payload buffers have been made yet, and their bytes.
    const std::vector<std::uint8_t>* writeFrame() const { return writeFrame_.get(); }
    const std::vector<std::uint8_t>* readFrame() const { return readFrame_.get(); }
    // Why the role's last run ended on its own or measured nothing; empty when it did not fail.
    std::string writerFailure() const { return writer_->failureText(); }
    std::string readerFailure() const { return reader_->failureText(); }
    double writtenGB() const { return writer_->counters.transferredGB(); }
    double readGB() const { return reader_->counters.transferredGB(); }
    std::int32_t fileIndex() const { return writer_->fileIndex.load(std::memory_order_relaxed); }
    double currentFileMB() const { return writer_->currentFileMB.load(std::memory_order_relaxed); }

    // Tests shorten the 1024 MB after which the writer begins its next file.
    void setFileLimitMB(double limitMB) { fileLimitMB_ = limitMB; }
    // Tests shorten the free space the writer keeps and the stretch after which it looks again.
    void setReserveMB(double reserveMB, double checkEveryMB)
    {
        reserveMB_ = reserveMB;
        reserveCheckMB_ = checkEveryMB;
    }

    // Payload bytes that carry no meaning; null for 0 bytes.
    static rkPayload makePayload(std::uint32_t size);

private:
    static std::shared_ptr<rkStreamRoleState> nextRunState(const rkStreamRoleState& previous);

    std::string name_;
    std::string drivePath_;
    std::uint32_t frameRate_ = kFrameRate;
    std::uint32_t bitrateKbps_ = 0;
    rkPayload writeFrame_;
    std::uint32_t writeFrameSize_ = 0;
    rkPayload readFrame_;
    std::uint32_t readFrameSize_ = 0;
    double fileLimitMB_ = kFileLimitMB;
    double reserveMB_ = rkStreamReserve::kMB;
    double reserveCheckMB_ = rkStreamReserve::kCheckEveryMB;
    std::shared_ptr<rkStreamRoleState> writer_;
    std::shared_ptr<rkStreamRoleState> reader_;
    rkPlatformThread writerThread_;
    rkPlatformThread readerThread_;
    // When each role was last asked to stop, so that a role given up on tells how long it was
    // waited for since; empty once it has been stopped.
    std::optional<std::chrono::steady_clock::time_point> writerStopAskedAt_;
    std::optional<std::chrono::steady_clock::time_point> readerStopAskedAt_;
};
