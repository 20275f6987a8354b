#include <system_error>
#include <vector>

#include "engine/rkCameraStream.h"
#include "engine/rkRecordBuffer.h"
#include "engine/rkStreamJobs.h"
#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformWriteBehind.h"
#include "platform/rkPlatformClock.h"
#include "platform/rkPlatformDebug.h"
#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformFolder.h"

namespace layout = rkTestDataLayout;

void readerThreadMain(const rkReaderJob& job, const std::atomic<bool>& stopRequested)
{
    rkStreamRoleState& state = *job.state;
    rkPlatformFile file;
    bool everOpened = false;
    try {
        // Whole chunks in one call each; the records are then walked in memory. Each run reads
        // into a buffer of its own: the stream's payload stays the data the file is written from.
        std::vector<std::uint8_t> chunk(rkRecordBuffer::kChunkBytes);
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
                const std::size_t got = file.read(chunk.data(), chunk.size());
                const std::uint64_t walked = carried + got;
                carried = walked % recordBytes;
                if (walked >= recordBytes) state.counters.addBytes(walked - carried);
                if (got < chunk.size()) {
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

std::int32_t rkCameraStream::writeReadTestData(std::uint32_t passes)
{
    rkPlatformFolder stream, hour;
    if (!layout::openStreamFolder(drivePath_, layout::kReadFolder, name_, stream) ||
        !layout::openTimeFolders(stream, layout::kReadYear, layout::kReadMonth, layout::kReadDay, layout::kReadHour,
                                 hour))
        return kReadFolderMissing;

    if (!readFrame_) readFrame_ = makePayload(readFrameSize_);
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
        const auto flush = [&] {
            file.write(records.data(), records.size());
            writeBehind.wrote(file, records.size());
            records.clear();
        };
        for (std::uint32_t second = 0; second < 60; ++second)
            for (std::uint32_t frame = 0; frame < frameRate_; ++frame)
                if (records.append(static_cast<std::uint8_t>(second), 40 * frame)) flush();
        if (!records.empty()) flush();
        // The read test must find its data on the drive, not in memory.
        writeBehind.finish(file);
        file.sync();
        file.dropCache();
        file.close();
    }
    return 1;
}
