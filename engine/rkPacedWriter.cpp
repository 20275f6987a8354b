/*
 * Writes the frames of several cameras from one thread, each frame no earlier than its due time.
 * pacedWriterThreadMain builds the schedule and the cameras' files and hands both to rkPacedLoop.
 * The loop asks the schedule for the next frame, passes its camera to the sink and reports the
 * outcome back before it asks again. A camera whose writing fails is retired while the others go
 * on. The last files are closed after the loop, outside any frame's write time.
 */
#include "engine/rkPacedWriter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "engine/rkPacedSchedule.h"
#include "engine/rkStreamFileWriter.h"
#include "platform/rkPlatformClock.h"

namespace {

// A sleeping writer looks at its stop flag at least this often.
constexpr std::int64_t kLongestSleepNs = 50'000'000;
// A paced camera's write-behind: about two seconds of a 4096-kbps camera may wait for the drive.
constexpr std::uint64_t kPacedWriteBehindBytes = 1u << 20;

class MonotonicClock : public rkPacedClock {
public:
    std::int64_t nowNs() override { return rkPacedNowNs(); }
    void sleepUntil(std::int64_t ns) override
    {
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns)));
    }
};

// Each camera's files, one record per frame handed to the drive as it comes.
class CameraFiles : public rkPacedSink {
public:
    explicit CameraFiles(const rkPacedJob& job)
    {
        // Every job is in place before the first writer is built from one, so no later push_back
        // moves a job that a writer was given.
        jobs_.reserve(job.names.size());
        for (std::size_t i = 0; i < job.names.size(); ++i)
            jobs_.push_back({job.names[i], job.drivePath, job.payload, job.payloadSize, job.fileLimitMB, job.reserveMB,
                             job.reserveCheckMB, job.states[i], nullptr});
        // A chunk of one byte is full after any record, so each append goes out at once. The
        // stream folder is not held open between files.
        const rkStreamFileWriter::Handover handover{1, kPacedWriteBehindBytes, false};
        for (const rkWriterJob& camera : jobs_)
            files_.push_back(std::make_unique<rkStreamFileWriter>(camera, handover));
    }

    void open()
    {
        for (auto& files : files_) files->open();
    }

    Outcome write(std::uint32_t camera) override
    {
        try {
            switch (files_[camera]->append()) {
                case rkStreamFileWriter::Appended::kept:
                case rkStreamFileWriter::Appended::wentOut:
                    return Outcome::written;
                case rkStreamFileWriter::Appended::noFile:
                    return Outcome::lost;
                case rkStreamFileWriter::Appended::stopWriting:
                    // keepReserve has already noted the reason in the camera's state; a file still
                    // open is closed by finish.
                    break;
            }
        } catch (const std::system_error& error) {
            jobs_[camera].state->fail(rkStreamFailure::writeFailed, error.code().value());
            abandon(camera);
        } catch (...) {
            jobs_[camera].state->fail(rkStreamFailure::writeFailed);
            abandon(camera);
        }
        return Outcome::retired;
    }

    void finish()
    {
        // An abandoned camera has no open file left, so its finish writes nothing. A system error
        // here is noted for its own camera and the rest are still finished.
        for (std::size_t i = 0; i < files_.size(); ++i) {
            try {
                files_[i]->finish();
            } catch (const std::system_error& error) {
                jobs_[i].state->fail(rkStreamFailure::writeFailed, error.code().value());
                abandon(static_cast<std::uint32_t>(i));
            }
            jobs_[i].state->endBlocked(rkPlatformClock::monotonicMs());
        }
    }

private:
    void abandon(std::uint32_t camera)
    {
        // Runs inside the callers' catch handlers: an exception leaving here would end the work
        // for the other cameras too.
        try {
            files_[camera]->abandon();
        } catch (...) {
        }
    }

    std::vector<rkWriterJob> jobs_;
    std::vector<std::unique_ptr<rkStreamFileWriter>> files_;
};

}  // namespace

// Must count from the same clock and epoch as sleepUntil, which turns these nanoseconds back into
// a steady_clock time.
std::int64_t rkPacedNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void rkPacedLoop(rkPacedSchedule& schedule, rkPacedClock& clock, rkPacedSink& sink, rkPacedFigures& figures,
                 const std::atomic<bool>& stop, const std::atomic<std::int64_t>& endNs)
{
    while (!stop.load(std::memory_order_relaxed)) {
        const std::int64_t next = schedule.nextNs();
        const std::int64_t end = endNs.load(std::memory_order_relaxed);
        const std::int64_t now = clock.nowNs();
        if (next >= end) {
            // Nothing is left before the end; the run may still end sooner, never later.
            if (now >= end) break;
            // Sleeps in slices so that a stop or an earlier end is noticed: with 120 ms to go it
            // wakes after 50, 100 and 120 ms.
            clock.sleepUntil(std::min(end, now + kLongestSleepNs));
            continue;
        }
        if (next > now) {
            clock.sleepUntil(std::min(next, now + kLongestSleepNs));
            continue;
        }
        rkPacedSchedule::Frame frame;
        if (!schedule.next(now, frame)) continue;
        figures.beginWrite(now);
        // The schedule keeps this camera out of its heap until written, lost or retire is called,
        // so each frame taken needs exactly one of them.
        const rkPacedSink::Outcome outcome = sink.write(frame.camera);
        const std::int64_t after = clock.nowNs();
        figures.endWrite();
        switch (outcome) {
            case rkPacedSink::Outcome::written:
                schedule.written(after);
                break;
            case rkPacedSink::Outcome::lost:
                schedule.lost();
                break;
            case rkPacedSink::Outcome::retired:
                schedule.retire();
                break;
        }
    }
    // The end passed to close is exclusive; the added nanosecond lets a frame due at this very
    // moment still count after an early stop.
    schedule.close(std::min(endNs.load(std::memory_order_relaxed), clock.nowNs() + 1));
}

void pacedWriterThreadMain(const rkPacedJob& job, const std::atomic<bool>& stopRequested)
{
    for (const auto& state : job.states) state->counters.resetAmounts();
    rkPacedSchedule schedule(job.startNs, job.fps, job.offsetsNs, job.capacity, *job.figures);
    try {
        CameraFiles files(job);
        // A camera whose folder could not be made has its failure noted; its first frame retires it.
        files.open();
        MonotonicClock clock;
        rkPacedLoop(schedule, clock, files, *job.figures, stopRequested, *job.endNs);
        files.finish();
    } catch (const std::bad_alloc&) {
        for (const auto& state : job.states) state->fail(rkStreamFailure::notStarted, ENOMEM);
    }
}
