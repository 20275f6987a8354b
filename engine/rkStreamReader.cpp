#include <vector>

#include "engine/rkCameraStream.h"
#include "engine/rkStreamJobs.h"
#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformDebug.h"
#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformFileSystem.h"

namespace layout = rkTestDataLayout;

void readerThreadMain(const rkReaderJob& job, const std::atomic<bool>& stopRequested)
{
    rkStreamRoleState& state = *job.state;
    rkPlatformFile file;
    try {
        // Each run reads into a buffer of its own: the stream's payload stays the data that the
        // read-test file is written from.
        std::vector<std::uint8_t> payload(job.payloadSize);
        state.counters.resetAmounts();
        const double frameMB = (job.payloadSize + layout::kHeaderBytes) / layout::kBytesPerMB;
        state.counters.beginMeasuring(rkUtilsTime());
        const std::string path = layout::readTestFilePath(job.drivePath, job.name);

        while (!stopRequested.load(std::memory_order_relaxed)) {
            if (file.isOpen() || file.open(path, rkPlatformFile::Mode::openForRead)) {
                if (layout::readRecord(file, payload.data(), job.payloadSize))
                    state.counters.addRecord(frameMB);
                else
                    file.close();  // the end of the file: the next pass starts it again
            }
            state.counters.closeWindowIfDue(rkUtilsTime());
        }
        file.close();
    } catch (...) {
        // A failed read ends the run; the counters keep their values.
    }
}

std::int32_t rkCameraStream::writeReadTestData(std::uint32_t passes)
{
    const std::string root = layout::testDataRoot(drivePath_);
    layout::createFolderIfMissing(root);
    const std::string role = layout::roleFolder(root, layout::kReadFolder);
    layout::createFolderIfMissing(role);
    const std::string streamFolder = layout::streamFolder(role, name_);
    layout::createFolderIfMissing(streamFolder);
    const std::string hourFolder = layout::createTimeFolders(
        streamFolder, layout::kReadYear, layout::kReadMonth, layout::kReadDay, layout::kReadHour);
    if (!rkPlatformFileSystem::pathExists(hourFolder)) return kReadFolderMissing;

    if (!readFrame_) readFrame_ = makePayload(readFrameSize_);
    const std::uint8_t* payload = readFrame_ ? readFrame_->data() : nullptr;
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        const std::string fileName = layout::readTestFileInHourFolder(hourFolder);
        rkPlatformFile file;
        if (!file.open(fileName, rkPlatformFile::Mode::createForWrite)) {
            rkPlatformDebug::output("Unable to Open file - ");
            rkPlatformDebug::output(fileName.c_str());
            rkPlatformDebug::output("\n");
            continue;
        }
        for (std::uint32_t second = 0; second < 60; ++second)
            for (std::uint32_t frame = 0; frame < frameRate_; ++frame)
                layout::writeRecord(file, static_cast<std::uint8_t>(second), 40 * frame, payload,
                                    readFrameSize_);
        file.close();
    }
    return 1;
}
