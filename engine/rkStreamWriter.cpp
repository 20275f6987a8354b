#include <strings.h>

#include "engine/rkStreamJobs.h"
#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformClock.h"
#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformFileSystem.h"

namespace layout = rkTestDataLayout;

namespace {

// The part of the local time and the file sequence number that a written file's name depends on.
struct FileKey {
    int year = -1, month = -1, day = -1, hour = -1, minute = -1;
    std::int32_t fileIndex = -1;

    static FileKey of(const rkPlatformClock::LocalTime& t, std::int32_t fileIndex)
    {
        return {t.year, t.month, t.day, t.hour, t.minute, fileIndex};
    }
    bool operator==(const FileKey&) const = default;
};

}  // namespace

void writerThreadMain(const rkWriterJob& job, const std::atomic<bool>& stopRequested)
{
    rkStreamRoleState& state = *job.state;
    rkPlatformFile file;
    try {
        const std::string root = layout::testDataRoot(job.drivePath);
        layout::createFolderIfMissing(root);
        const std::string role = layout::roleFolder(root, layout::kWriteFolder);
        layout::createFolderIfMissing(role);
        const std::string streamFolder = layout::streamFolder(role, job.name);
        layout::createFolderIfMissing(streamFolder);

        state.counters.resetAmounts();
        if (!rkPlatformFileSystem::pathExists(streamFolder)) return;

        const double frameMB = (job.payloadSize + layout::kHeaderBytes) / layout::kBytesPerMB;
        const std::uint8_t* payload = job.payload ? job.payload->data() : nullptr;
        std::string openName;
        FileKey openKey;
        double fileMB = 0.0;
        std::int32_t fileIndex = state.fileIndex.load(std::memory_order_relaxed);
        state.counters.beginMeasuring(rkUtilsTime());

        while (!stopRequested.load(std::memory_order_relaxed)) {
            const rkPlatformClock::LocalTime now = rkPlatformClock::localNow();
            const FileKey key = FileKey::of(now, fileIndex);
            // The name is a function of the key alone, so it is formed only when the key changes.
            if (!file.isOpen() || key != openKey) {
                const std::string candidate = layout::writtenFilePath(streamFolder, now, fileIndex);
                if (!file.isOpen() || strcasecmp(candidate.c_str(), openName.c_str()) != 0) {
                    file.close();
                    layout::createTimeFolders(streamFolder, now.year, now.month, now.day, now.hour);
                    file.open(candidate, rkPlatformFile::Mode::createForWrite);
                    openName = candidate;
                    fileMB = 0.0;
                    state.currentFileMB.store(0.0, std::memory_order_relaxed);
                }
                openKey = key;
            }
            if (file.isOpen()) {
                layout::writeRecord(file, static_cast<std::uint8_t>(now.second),
                                    static_cast<std::uint32_t>(now.milliseconds), payload,
                                    job.payloadSize);
                state.counters.addRecord(frameMB);
                fileMB += frameMB;
                state.currentFileMB.store(fileMB, std::memory_order_relaxed);
                if (fileMB >= job.fileLimitMB) {
                    ++fileIndex;
                    state.fileIndex.store(fileIndex, std::memory_order_relaxed);
                }
            }
            state.counters.closeWindowIfDue(rkUtilsTime());
        }
        file.close();
    } catch (...) {
        // A failed write (a full or vanished drive) ends the run; the counters keep their values
        // and the missing throughput is what the user sees. The file closes with its object.
    }
}
