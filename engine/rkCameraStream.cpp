/*
 * Runs the two roles of a camera stream as separate threads and keeps what they measured readable
 * from outside. Each start stops the previous thread, swaps in a fresh state that inherits the old
 * counters, and hands that state to the new thread through a job, so the getters and the thread
 * share one object. A stop waits until a deadline and marks the run as stalled if the thread had
 * to be given up on. writeReadTestData works on the calling thread instead and prepares the file
 * for the reader role, so it belongs before startReader.
 */
#include "engine/rkCameraStream.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>

#include "engine/rkRecordBuffer.h"
#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformClock.h"
#include "platform/rkPlatformDebug.h"
#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformWriteBehind.h"

namespace layout = rkTestDataLayout;

// Both states exist from construction on, so the getters and the first nextRunState can
// dereference them without a null check.
rkCameraStream::rkCameraStream(const std::string& name, const std::string& drivePath, std::uint32_t bitrateKbps)
    : writer_(std::make_shared<rkStreamRoleState>()), reader_(std::make_shared<rkStreamRoleState>())
{
    configure(bitrateKbps, name, drivePath);
}

rkCameraStream::~rkCameraStream()
{
    // The reader's deadline is set only after the writer's stop has returned, so the two waits add
    // up instead of overlapping.
    stopWriter();
    stopReader();
}

std::uint32_t rkCameraStream::payloadSize(std::uint32_t bitrateKbps)
{
    // A kilobit counts as 1024 bits here, hence 128 bytes: 1000 kbps gives exactly 5120 bytes,
    // 1024 kbps gives 5242.88 and so 5243. The 25 is kFrameRate written out, so the two have to
    // change together.
    const double bytes = static_cast<double>(bitrateKbps) * 128.0 / 25.0;
    return static_cast<std::uint32_t>(std::ceil(bytes));
}

bool rkCameraStream::configure(std::uint32_t bitrateKbps, const std::string& name, const std::string& drivePath)
{
    // Payloads are made only while their pointer is empty, so a buffer of the old size has to go
    // before the new size is set.
    writeFrame_.reset();
    readFrame_.reset();
    name_ = name;
    drivePath_ = drivePath;
    frameRate_ = kFrameRate;
    bitrateKbps_ = bitrateKbps;
    writeFrameSize_ = payloadSize(bitrateKbps);
    readFrameSize_ = writeFrameSize_;
    return true;
}

rkCameraStream& rkCameraStream::operator=(const rkCameraStream& other)
{
    if (&other == this) return *this;
    writeFrame_.reset();
    readFrame_.reset();
    name_ = other.name_;
    drivePath_ = other.drivePath_;
    frameRate_ = other.frameRate_;
    bitrateKbps_ = other.bitrateKbps_;
    writeFrameSize_ = other.writeFrameSize_;
    // A deep copy gives each stream its own buffer. If the other stream has none yet, this one
    // stays empty and makes its own at first use, from the copied size.
    if (other.writeFrame_) writeFrame_ = std::make_shared<const std::vector<std::uint8_t>>(*other.writeFrame_);
    readFrameSize_ = other.readFrameSize_;
    if (other.readFrame_) readFrame_ = std::make_shared<const std::vector<std::uint8_t>>(*other.readFrame_);
    fileLimitMB_ = other.fileLimitMB_;
    reserveMB_ = other.reserveMB_;
    reserveCheckMB_ = other.reserveCheckMB_;
    return *this;
}

rkPayload rkCameraStream::makePayload(std::uint32_t size)
{
    if (size == 0) return nullptr;
    // The bytes carry no meaning; they only keep the data from being trivially compressible.
    std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
    // This can throw std::bad_alloc: startWriter turns it into a failure of the role,
    // writeReadTestData lets it reach its caller.
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(size);
    for (auto& byte : *bytes) byte = static_cast<std::uint8_t>(generator() & 0xFF);
    return bytes;
}

// A new object is made rather than the old one reset, because the job of an abandoned thread may
// still share the old state; its late updates then stay out of the next run. The failure reason is
// not taken over.
std::shared_ptr<rkStreamRoleState> rkCameraStream::nextRunState(const rkStreamRoleState& previous)
{
    auto state = std::make_shared<rkStreamRoleState>();
    state->counters.carryOver(previous.counters);
    state->fileIndex.store(previous.fileIndex.load(std::memory_order_relaxed), std::memory_order_relaxed);
    state->currentFileMB.store(previous.currentFileMB.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return state;
}

namespace {

// A thread given up on has measured nothing it could finish: its run counts as failed, with the
// time it was given from the request to stop (a stop without an earlier request asks at once).
void stopBy(rkPlatformThread& thread, rkStreamRoleState& state,
            std::optional<std::chrono::steady_clock::time_point>& askedAt,
            std::chrono::steady_clock::time_point deadline)
{
    const auto asked = askedAt.value_or(std::chrono::steady_clock::now());
    // Cleared before the early return, so that a later stop never measures from a request that was
    // already answered.
    askedAt.reset();
    if (thread.stopBy(deadline) != rkPlatformThread::StopResult::abandoned) return;
    // This is the time granted, not the time elapsed: asked at 2 s with a deadline at 12 s gives
    // 10000 ms. A deadline before the request would be negative and is stored as 0.
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - asked);
    state.stopWaitedMs.store(std::max<std::int64_t>(waited.count(), 0));
    state.fail(rkStreamFailure::stalled);
}

}  // namespace

void rkCameraStream::requestStopWriter()
{
    writerStopAskedAt_ = std::chrono::steady_clock::now();
    writerThread_.requestStop();
}

void rkCameraStream::requestStopReader()
{
    readerStopAskedAt_ = std::chrono::steady_clock::now();
    readerThread_.requestStop();
}

void rkCameraStream::stopWriter()
{
    stopWriterBy(std::chrono::steady_clock::now() + rkPlatformThread::kStopTimeout);
}

void rkCameraStream::stopReader()
{
    stopReaderBy(std::chrono::steady_clock::now() + rkPlatformThread::kStopTimeout);
}

void rkCameraStream::stopWriterBy(std::chrono::steady_clock::time_point deadline)
{
    stopBy(writerThread_, *writer_, writerStopAskedAt_, deadline);
}

void rkCameraStream::stopReaderBy(std::chrono::steady_clock::time_point deadline)
{
    stopBy(readerThread_, *reader_, readerStopAskedAt_, deadline);
}

void rkCameraStream::startWriter(const rkStreamStartGate& gate)
{
    // Must come before the state is replaced, so that a stall is booked on the run that stalled
    // and not on the new one.
    stopWriter();
    writer_ = nextRunState(*writer_);
    // nextRunState copied the old index; the writer puts it back to 0 while the carried counters
    // stay.
    writer_->fileIndex.store(0, std::memory_order_relaxed);
    if (!writeFrame_) {
        try {
            writeFrame_ = makePayload(writeFrameSize_);
        } catch (const std::bad_alloc&) {
            // Lack of memory becomes this role's failure instead of an exception in the caller,
            // and no thread is started.
            writer_->fail(rkStreamFailure::notStarted);
            return;
        }
    }
    // The thread body captures the job and not this object, so whatever the thread needs has to be
    // put in here.
    rkWriterJob job{name_,           drivePath_, writeFrame_, writeFrameSize_, fileLimitMB_, reserveMB_,
                    reserveCheckMB_, writer_,    gate};
    // The role stays idle; its reason makes the direction a problem instead of a silent zero.
    const auto body = [job = std::move(job)](const std::atomic<bool>& stop) { writerThreadMain(job, stop); };
    if (!writerThread_.start(body, kThreadStackBytes)) writer_->fail(rkStreamFailure::notStarted);
}

void rkCameraStream::startReader(const rkStreamStartGate& gate)
{
    stopReader();
    reader_ = nextRunState(*reader_);
    // The reader gets only the frame size, so unlike startWriter there is no payload to allocate
    // first.
    rkReaderJob job{name_, drivePath_, readFrameSize_, reader_, gate};
    const auto body = [job = std::move(job)](const std::atomic<bool>& stop) { readerThreadMain(job, stop); };
    if (!readerThread_.start(body, kThreadStackBytes)) reader_->fail(rkStreamFailure::notStarted);
}

// A pass that cannot open its file is reported and skipped, and the result is still 1. So 1 says
// that the folders were there, not that each pass wrote data; with 0 passes only the folders are
// opened.
std::int32_t rkCameraStream::writeReadTestData(std::uint32_t passes)
{
    rkPlatformFolder stream, hour;
    if (!layout::openStreamFolder(drivePath_, layout::kReadFolder, name_, stream) ||
        !layout::openTimeFolders(stream, layout::kReadYear, layout::kReadMonth, layout::kReadDay, layout::kReadHour,
                                 hour))
        return kReadFolderMissing;

    if (!readFrame_) readFrame_ = makePayload(readFrameSize_);
    // A frame size of 0 leaves readFrame_ null, and the records then get a null payload together
    // with size 0.
    const std::uint8_t* payload = readFrame_ ? readFrame_->data() : nullptr;
    const std::string fileName = layout::readTestFileName();
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        rkPlatformFile file;
        if (!file.open(hour, fileName, rkPlatformFile::Mode::createForWrite)) {
            const std::string path = layout::readTestFilePath(drivePath_, name_);
            rkPlatformDebug::output("Unable to Open file - ");
            rkPlatformDebug::output(path.c_str());
            rkPlatformDebug::output("\n");
            continue;
        }
        rkPlatformWriteBehind writeBehind;
        rkRecordBuffer records(payload, readFrameSize_);
        // The size goes to the write-behind before clear, which empties the buffer for the next
        // records.
        const auto flush = [&] {
            records.writeTo(file);
            writeBehind.wrote(file, records.size());
            records.clear();
        };
        // One minute at 25 frames makes 1500 records, stamped 0 to 59 s and 0 to 960 ms; the 40 is
        // the frame spacing in ms at that rate. append returns true when the buffer is due for a
        // flush.
        for (std::uint32_t second = 0; second < 60; ++second)
            for (std::uint32_t frame = 0; frame < frameRate_; ++frame)
                if (records.append(static_cast<std::uint8_t>(second), 40 * frame)) flush();
        if (!records.empty()) flush();
        // The read test must find its data on the drive, not in memory.
        writeBehind.finish(file);
        // Sync precedes dropCache because the system can discard only pages that have already been
        // written out.
        file.sync();
        file.dropCache();
        file.close();
    }
    return 1;
}

// startWriter replaces writer_ without a lock, so the getters must not run at the same time as a
// start of the same role.
double rkCameraStream::getAverageWriteRate() const
{
    return writer_->counters.averageRate(rkPlatformClock::monotonicMs());
}

double rkCameraStream::getAverageReadRate() const
{
    return reader_->counters.averageRate(rkPlatformClock::monotonicMs());
}

double rkCameraStream::getAverageWriteRateAtStop() const
{
    return writer_->counters.averageRateAtStop(rkPlatformClock::monotonicMs());
}

double rkCameraStream::getAverageReadRateAtStop() const
{
    return reader_->counters.averageRateAtStop(rkPlatformClock::monotonicMs());
}

rkStreamCounters::Measure rkCameraStream::writeMeasure(bool atStop) const
{
    return writer_->counters.measure(rkPlatformClock::monotonicMs(), atStop);
}

rkStreamCounters::Measure rkCameraStream::readMeasure(bool atStop) const
{
    return reader_->counters.measure(rkPlatformClock::monotonicMs(), atStop);
}
