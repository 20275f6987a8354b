/*
 * Records a camera's test file and plays such files back at camera pace. rkPlaybackRecord fills
 * the file as fast as the drive takes it and pushes it out of the cache. playbackThreadMain then
 * serves all its streams from one thread: it picks the stream whose next frame is due first, waits
 * for that time, reads one record through readFrame and reports the times to the figures. A stream
 * that cannot be read is retired and the others play on.
 */
#include "engine/rkPlaybackReader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <system_error>
#include <thread>

#include "engine/rkPacedWriter.h"
#include "engine/rkRecordBuffer.h"
#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformWriteBehind.h"

namespace layout = rkTestDataLayout;

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
// A waiting player looks at its stop flag at least this often.
constexpr std::int64_t kLongestSleepNs = 50'000'000;

// A stream's place in playback. The folder stays open from pass to pass while the file is reopened
// for each; next counts the records read so far over all passes, so the due times run on when the
// file starts again.
struct Stream {
    rkPlatformFolder folder;
    rkPlatformFile file;
    std::uint64_t next = 0;
    bool retired = false;
};

void sleepUntil(std::int64_t ns)
{
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns)));
}

bool openPass(const rkPlaybackJob& job, std::size_t index, Stream& stream)
{
    if (!stream.folder.isOpen() && !layout::openReadTestFolder(job.drivePath, job.names[index], stream.folder))
        return false;
    if (!stream.file.open(stream.folder, layout::readTestFileName(), rkPlatformFile::Mode::openForRead)) return false;
    stream.file.dropCache();
    return true;
}

// One frame's record; at the end of the file the next pass starts it again. False, with the
// failure noted, when the stream can play no more.
bool readFrame(const rkPlaybackJob& job, std::size_t index, Stream& stream, std::vector<std::uint8_t>& record)
{
    rkStreamRoleState& state = *job.states[index];
    try {
        // Two tries are enough: the first may meet the end of the file, the second reads from the
        // start of a new pass. A short read counts as the end, so with two and a half records in
        // the file the third read closes it and the frame gets the first record instead.
        for (int pass = 0; pass < 2; ++pass) {
            if (!stream.file.isOpen() && !openPass(job, index, stream)) {
                state.fail(rkStreamFailure::fileNeverOpened);
                return false;
            }
            if (stream.file.read(record.data(), record.size()) == record.size()) return true;
            stream.file.close();
        }
        // A fresh pass that cannot give one whole record: the file holds none.
        state.fail(rkStreamFailure::fileNeverOpened);
    } catch (const std::system_error& error) {
        state.fail(rkStreamFailure::readFailed, error.code().value());
    } catch (...) {
        state.fail(rkStreamFailure::readFailed);
    }
    stream.file.close();
    return false;
}

}  // namespace

bool rkPlaybackRecord(const std::string& drivePath, const std::string& name, const rkPayload& payload,
                      std::uint32_t payloadSize, std::uint32_t fps, std::uint32_t seconds)
{
    rkPlatformFolder stream, hour;
    if (!layout::openStreamFolder(drivePath, layout::kReadFolder, name, stream) ||
        !layout::openTimeFolders(stream, layout::kReadYear, layout::kReadMonth, layout::kReadDay, layout::kReadHour,
                                 hour))
        return false;
    rkPlatformFile file;
    if (!file.open(hour, layout::readTestFileName(), rkPlatformFile::Mode::createForWrite)) return false;
    rkPlatformWriteBehind writeBehind;
    rkRecordBuffer records(payload ? payload->data() : nullptr, payloadSize);
    const auto flush = [&] {
        // The size has to be taken before clear, which sets it to zero.
        records.writeTo(file);
        writeBehind.wrote(file, records.size());
        records.clear();
    };
    // The stamps imitate a camera's clock: at 25 fps frame 24 of second 61 is stamped second 1,
    // 960 ms. With fps 0 the inner loop never runs, so nothing is divided by zero.
    for (std::uint32_t second = 0; second < seconds; ++second)
        for (std::uint32_t frame = 0; frame < fps; ++frame)
            if (records.append(static_cast<std::uint8_t>(second % 60), 1000 * frame / fps)) flush();
    if (!records.empty()) flush();
    // Playback must find its frames on the drive, not in memory.
    writeBehind.finish(file);
    // Synced before the cache is dropped, since a page not yet on the drive cannot be discarded
    // without losing its data.
    file.sync();
    file.dropCache();
    file.close();
    return true;
}

void playbackThreadMain(const rkPlaybackJob& job, const std::atomic<bool>& stopRequested)
{
    rkPacedFigures& figures = *job.figures;
    const std::uint32_t fps = std::max<std::uint32_t>(job.fps, 1);
    const auto dueNs = [&](std::size_t index, std::uint64_t frame) {
        // Multiplied before dividing, so rounding does not add up: at 30 fps frame 30 is due after
        // exactly one second, where 30 rounded periods would give 999,999,990 ns.
        return job.startNs + job.offsetsNs[index] + static_cast<std::int64_t>(frame) * kNsPerSecond / fps;
    };
    try {
        std::vector<Stream> streams(job.names.size());
        std::vector<std::uint8_t> record(job.recordBytes);
        while (!stopRequested.load(std::memory_order_relaxed)) {
            // Stays out of range when every stream is retired. The due time is then the maximum,
            // which is never before the end, so the index is not used and the thread waits for the
            // end or a stop.
            std::size_t index = streams.size();
            std::int64_t due = std::numeric_limits<std::int64_t>::max();
            for (std::size_t i = 0; i < streams.size(); ++i) {
                if (streams[i].retired) continue;
                const std::int64_t at = dueNs(i, streams[i].next);
                // The earliest due time wins, so the stream furthest behind is read first; on a
                // tie the lower index goes first.
                if (at < due) {
                    due = at;
                    index = i;
                }
            }
            const std::int64_t end = job.endNs->load(std::memory_order_relaxed);
            const std::int64_t now = rkPacedNowNs();
            if (due >= end) {
                // Nothing is left before the end; the run may still end sooner, never later.
                if (now >= end) break;
                sleepUntil(std::min(end, now + kLongestSleepNs));
                continue;
            }
            if (due > now) {
                sleepUntil(std::min(due, now + kLongestSleepNs));
                continue;
            }
            Stream& stream = streams[index];
            figures.beginWrite(now);
            const bool read = readFrame(job, index, stream, record);
            const std::int64_t after = rkPacedNowNs();
            figures.endWrite();
            if (!read) {
                // readFrame has already noted the failure in the stream's state.
                stream.retired = true;
                continue;
            }
            // Measured from the due time, not from the start of the read, so time spent waiting
            // behind other streams counts as lateness.
            figures.wrote(static_cast<std::uint32_t>(index), due, after, 0, due);
            ++stream.next;
        }
    } catch (const std::bad_alloc&) {
        // Reached by allocations outside readFrame, such as the two vectors above; readFrame notes
        // its own failures.
        for (const auto& state : job.states) state->fail(rkStreamFailure::notStarted, ENOMEM);
    }
}
