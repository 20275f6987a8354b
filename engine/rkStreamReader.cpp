#include <cstdint>
#include <system_error>
#include <vector>

#include "engine/rkRecordBuffer.h"
#include "engine/rkStreamJobs.h"
#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformClock.h"
#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformFolder.h"

namespace layout = rkTestDataLayout;

namespace {

constexpr std::uintptr_t kPageBytes = 4096;

}  // namespace

void readerThreadMain(const rkReaderJob& job, const std::atomic<bool>& stopRequested)
{
    rkWaitForGate(job.gate);
    rkStreamRoleState& state = *job.state;
    rkPlatformFile file;
    bool everOpened = false;
    try {
        // Whole chunks in one call each; the records are then walked in memory. Each run reads
        // into a buffer of its own: the stream's payload stays the data the file is written from.
        // The buffer starts on a page: the copy out of the cache is the reader's whole cost on a
        // fast drive, and runs slower into memory that does not.
        std::vector<std::uint8_t> room(rkRecordBuffer::kChunkBytes + kPageBytes);
        std::uint8_t* const chunk =
            room.data() + (kPageBytes - reinterpret_cast<std::uintptr_t>(room.data()) % kPageBytes) % kPageBytes;
        const std::uint64_t recordBytes = job.payloadSize + layout::kHeaderBytes;
        // Bytes of a record that the last chunk began and the next one ends.
        std::uint64_t carried = 0;
        state.counters.resetAmounts();
        state.counters.beginMeasuring(rkPlatformClock::monotonicMs());
        const std::string name = layout::readTestFileName();
        rkPlatformFolder folder;

        while (!stopRequested.load(std::memory_order_relaxed)) {
            if (!file.isOpen() && (folder.isOpen() || layout::openReadTestFolder(job.drivePath, job.name, folder)) &&
                file.open(folder, name, rkPlatformFile::Mode::openForRead)) {
                everOpened = true;
                // Every pass reads from the drive: what the last pass left in memory goes first.
                file.dropCache();
            }
            if (file.isOpen()) {
                const std::size_t got = file.read(chunk, rkRecordBuffer::kChunkBytes);
                const std::uint64_t walked = carried + got;
                carried = walked % recordBytes;
                if (walked >= recordBytes) state.counters.addBytes(walked - carried);
                if (got < rkRecordBuffer::kChunkBytes) {
                    // The end of the file: a record cut short there is no record, and the next pass
                    // starts the file again.
                    file.close();
                    carried = 0;
                }
            }
        }
        state.counters.endMeasuring(rkPlatformClock::monotonicMs());
        file.close();
        if (!everOpened) state.fail(rkStreamFailure::fileNeverOpened);
    } catch (const std::system_error& error) {
        state.fail(rkStreamFailure::readFailed, error.code().value());
    } catch (...) {
        state.fail(rkStreamFailure::readFailed);
    }
}
