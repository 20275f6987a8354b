#include <strings.h>

#include <deque>
#include <system_error>

#include "engine/rkStreamJobs.h"
#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformWriteBehind.h"
#include "platform/rkPlatformClock.h"
#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformFolder.h"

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

// A file this run has written and closed, named below the stream folder.
struct ClosedFile {
    std::array<std::string, 4> folders;
    std::string name;
};

class Writer {
public:
    Writer(const rkWriterJob& job, const std::atomic<bool>& stop) : job_(job), state_(*job.state), stop_(stop) {}

    void run()
    {
        try {
            const bool ready = layout::openStreamFolder(job_.drivePath, layout::kWriteFolder, job_.name, stream_);
            state_.counters.resetAmounts();
            if (!ready) {
                state_.fail(rkStreamFailure::folderUnavailable);
                return;
            }
            loop();
            if (!everOpened_) state_.fail(rkStreamFailure::fileNeverOpened);
        } catch (const std::system_error& error) {
            state_.fail(rkStreamFailure::writeFailed, error.code().value());
        } catch (...) {
            state_.fail(rkStreamFailure::writeFailed);
        }
        // A failed write leaves the file to close with its object; closing may fail in turn.
        try {
            file_.close();
        } catch (...) {
        }
    }

private:
    static constexpr double kBytesPerMB = layout::kBytesPerMB;

    void loop()
    {
        const double frameMB = (job_.payloadSize + layout::kHeaderBytes) / kBytesPerMB;
        const std::uint64_t frameBytes = job_.payloadSize + layout::kHeaderBytes;
        const std::uint8_t* payload = job_.payload ? job_.payload->data() : nullptr;
        fileIndex_ = state_.fileIndex.load(std::memory_order_relaxed);
        state_.counters.beginMeasuring(rkPlatformClock::monotonicMs());

        while (!stop_.load(std::memory_order_relaxed)) {
            if (sinceReserveCheckMB_ >= job_.reserveCheckMB) {
                if (!keepReserve()) return;
                sinceReserveCheckMB_ = 0.0;
            }
            const rkPlatformClock::LocalTime now = rkPlatformClock::localNow();
            const FileKey key = FileKey::of(now, fileIndex_);
            // The name is a function of the key alone, so it is formed only when the key changes.
            if (!file_.isOpen() || key != openKey_) {
                const std::string candidate = layout::writtenFileName(now, fileIndex_);
                if (!file_.isOpen() || strcasecmp(candidate.c_str(), open_.name.c_str()) != 0) beginFile(now, candidate);
                openKey_ = key;
            }
            if (file_.isOpen()) {
                layout::writeRecord(file_, static_cast<std::uint8_t>(now.second),
                                    static_cast<std::uint32_t>(now.milliseconds), payload, job_.payloadSize);
                writeBehind_.wrote(file_, frameBytes);
                state_.counters.addRecord(frameMB);
                sinceReserveCheckMB_ += frameMB;
                fileMB_ += frameMB;
                state_.currentFileMB.store(fileMB_, std::memory_order_relaxed);
                if (fileMB_ >= job_.fileLimitMB) nextFileIndex();
            }
            state_.counters.closeWindowIfDue(rkPlatformClock::monotonicMs());
        }
        closeFile();
    }

    void nextFileIndex()
    {
        ++fileIndex_;
        state_.fileIndex.store(fileIndex_, std::memory_order_relaxed);
    }

    void beginFile(const rkPlatformClock::LocalTime& now, const std::string& name)
    {
        closeFile();
        open_ = {layout::timeFolderNames(now.year, now.month, now.day, now.hour), name};
        rkPlatformFolder hour;
        if (layout::openTimeFolders(stream_, now.year, now.month, now.day, now.hour, hour) &&
            file_.open(hour, name, rkPlatformFile::Mode::createForWrite))
            everOpened_ = true;
        writeBehind_.begin();
        fileMB_ = 0.0;
        state_.currentFileMB.store(0.0, std::memory_order_relaxed);
    }

    void closeFile()
    {
        if (!file_.isOpen()) return;
        writeBehind_.finish(file_);
        file_.close();
        closed_.push_back(open_);
    }

    // Keeps the drive's free space above the reserve for the next stretch of writing, as a
    // recorder's retention does: this stream's oldest files go first. False when it cannot.
    bool keepReserve()
    {
        const double needMB = job_.reserveMB + job_.reserveCheckMB;
        for (;;) {
            std::uint64_t freeBytes = 0;
            if (!stream_.freeBytes(freeBytes)) {
                state_.fail(rkStreamFailure::writeFailed);
                return false;
            }
            if (static_cast<double>(freeBytes) / kBytesPerMB >= needMB) return true;
            if (closed_.empty()) {
                if (!file_.isOpen() || fileMB_ <= 0.0) {
                    state_.fail(rkStreamFailure::reserveNotKept);
                    return false;
                }
                // The open file becomes the oldest closed one; writing goes on in the next file.
                closeFile();
                nextFileIndex();
                continue;
            }
            const ClosedFile oldest = closed_.front();
            closed_.pop_front();
            removeClosed(oldest);
        }
    }

    void removeClosed(const ClosedFile& closed)
    {
        rkPlatformFolder hour;
        if (hour.openDescendant(stream_, closed.folders, false)) hour.removeFile(closed.name);
    }

    const rkWriterJob& job_;
    rkStreamRoleState& state_;
    const std::atomic<bool>& stop_;
    rkPlatformFolder stream_;
    rkPlatformFile file_;
    rkPlatformWriteBehind writeBehind_;
    ClosedFile open_;
    FileKey openKey_;
    std::deque<ClosedFile> closed_;
    std::int32_t fileIndex_ = 0;
    double fileMB_ = 0.0;
    // Starts full so that the first record is preceded by a look at the free space.
    double sinceReserveCheckMB_ = 1e300;
    bool everOpened_ = false;
};

}  // namespace

void writerThreadMain(const rkWriterJob& job, const std::atomic<bool>& stopRequested)
{
    Writer(job, stopRequested).run();
}
