#include <cerrno>
#include <new>
#include <system_error>

#include "engine/rkStreamFileWriter.h"
#include "engine/rkStreamJobs.h"
#include "platform/rkPlatformClock.h"

namespace {

// Writes records one after another as fast as the drive takes them, until it is stopped.
class Writer {
public:
    Writer(const rkWriterJob& job, const std::atomic<bool>& stop) : state_(*job.state), stop_(stop), files_(job) {}

    void run()
    {
        try {
            const bool ready = files_.open();
            state_.counters.resetAmounts();
            if (!ready) return;
            loop();
            if (!files_.everOpened()) state_.fail(rkStreamFailure::fileNeverOpened);
        } catch (const std::system_error& error) {
            state_.fail(rkStreamFailure::writeFailed, error.code().value());
        } catch (...) {
            state_.fail(rkStreamFailure::writeFailed);
        }
        // A failed write leaves the file to close with its object; closing may fail in turn.
        try {
            files_.abandon();
        } catch (...) {
        }
    }

private:
    void loop()
    {
        state_.counters.beginMeasuring(rkPlatformClock::monotonicMs());
        while (!stop_.load(std::memory_order_relaxed))
            if (files_.append() == rkStreamFileWriter::Appended::stopWriting) return;
        files_.finish();
        state_.endBlocked(rkPlatformClock::monotonicMs());
        state_.counters.endMeasuring(rkPlatformClock::monotonicMs());
    }

    rkStreamRoleState& state_;
    const std::atomic<bool>& stop_;
    rkStreamFileWriter files_;
};

}  // namespace

void writerThreadMain(const rkWriterJob& job, const std::atomic<bool>& stopRequested)
{
    rkWaitForGate(job.gate);
    try {
        Writer(job, stopRequested).run();
    } catch (const std::bad_alloc&) {
        // No room for the record buffer: nothing could be written.
        job.state->fail(rkStreamFailure::writeFailed, ENOMEM);
    }
}
