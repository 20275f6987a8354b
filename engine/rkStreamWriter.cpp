#include <strings.h>

#include <cerrno>
#include <deque>
#include <new>
#include <system_error>

#include "engine/rkRecordBuffer.h"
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
    Writer(const rkWriterJob& job, const std::atomic<bool>& stop)
        : job_(job),
          state_(*job.state),
          stop_(stop),
          records_(job.payload ? job.payload->data() : nullptr, job.payloadSize)
    {
    }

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
        fileIndex_ = state_.fileIndex.load(std::memory_order_relaxed);
        state_.counters.beginMeasuring(rkPlatformClock::monotonicMs());

        while (!stop_.load(std::memory_order_relaxed)) {
            if (sinceReserveCheckMB_ >= stretchMB_) {
                // The free space is judged with every record so far in the file.
                flushRecords();
                if (!keepReserve()) return;
                sinceReserveCheckMB_ = 0.0;
            }
            // Once per record, as the record's own stamp; the platform converts to local time
            // only when the second changes.
            const rkPlatformClock::LocalTime now = rkPlatformClock::localNow();
            const FileKey key = FileKey::of(now, fileIndex_);
            // The name is a function of the key alone, so it is formed only when the key changes.
            if (!file_.isOpen() || key != openKey_) {
                const std::string candidate = layout::writtenFileName(now, fileIndex_);
                if (!file_.isOpen() || strcasecmp(candidate.c_str(), open_.name.c_str()) != 0) beginFile(now, candidate);
                openKey_ = key;
            }
            // Bytes are counted only when a chunk goes out, so the window needs looking at only
            // then, or once a second, or while no file takes records.
            bool windowMayClose = !file_.isOpen() || now.second != lastSecond_;
            lastSecond_ = now.second;
            if (file_.isOpen()) {
                const auto second = static_cast<std::uint8_t>(now.second);
                if (records_.append(second, static_cast<std::uint32_t>(now.milliseconds))) {
                    flushRecords();
                    windowMayClose = true;
                }
                sinceReserveCheckMB_ += frameMB;
                fileMB_ += frameMB;
                state_.currentFileMB.store(fileMB_, std::memory_order_relaxed);
                if (fileMB_ >= job_.fileLimitMB) nextFileIndex();
            }
            if (windowMayClose) state_.counters.closeWindowIfDue(rkPlatformClock::monotonicMs());
        }
        closeFile();
        state_.endBlocked(rkPlatformClock::monotonicMs());
        state_.counters.closeWindowIfDue(rkPlatformClock::monotonicMs());
        state_.counters.endMeasuring(rkPlatformClock::monotonicMs());
    }

    // Hands the gathered records to the file in one call.
    void flushRecords()
    {
        if (records_.empty() || !file_.isOpen()) return;
        file_.write(records_.data(), records_.size());
        writeBehind_.wrote(file_, records_.size());
        records_.clear();
        countStored();
    }

    // Bytes count once the write-behind knows them to be on the drive, never while they are only
    // in memory.
    void countStored()
    {
        const std::uint64_t onDrive = writeBehind_.onDrive();
        if (onDrive > countedInFile_) state_.counters.addBytes(onDrive - countedInFile_);
        countedInFile_ = onDrive;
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
        errno = 0;
        if (layout::openTimeFolders(stream_, now.year, now.month, now.day, now.hour, hour) &&
            file_.open(hour, name, rkPlatformFile::Mode::createForWrite)) {
            everOpened_ = true;
            state_.endBlocked(rkPlatformClock::monotonicMs());
        } else {
            // Tried again with the next record; the time it takes counts against the drive.
            state_.startBlocked(rkPlatformClock::monotonicMs(), errno);
        }
        writeBehind_.begin();
        countedInFile_ = 0;
        fileMB_ = 0.0;
        state_.currentFileMB.store(0.0, std::memory_order_relaxed);
    }

    void closeFile()
    {
        if (!file_.isOpen()) return;
        flushRecords();
        writeBehind_.finish(file_);
        countStored();
        file_.close();
        closed_.push_back(open_);
    }

    // Keeps the drive's free space above the reserve for the next stretch of writing, as a
    // recorder's retention does: this stream's oldest files go first. A drive that passed the
    // space check may hold less than a whole stretch above the reserve; once nothing of the
    // stream's own is left to give back, the stretch shrinks to what there is. False when there
    // is nothing above the reserve.
    bool keepReserve()
    {
        for (;;) {
            std::uint64_t freeBytes = 0;
            if (!stream_.freeBytes(freeBytes)) {
                state_.fail(rkStreamFailure::writeFailed);
                return false;
            }
            const double roomMB = static_cast<double>(freeBytes) / kBytesPerMB - job_.reserveMB;
            if (roomMB >= job_.reserveCheckMB) {
                stretchMB_ = job_.reserveCheckMB;
                return true;
            }
            if (closed_.empty()) {
                if (!file_.isOpen() || fileMB_ <= 0.0) {
                    if (roomMB <= 0.0) {
                        state_.fail(rkStreamFailure::reserveNotKept);
                        return false;
                    }
                    stretchMB_ = roomMB;
                    return true;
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
    rkRecordBuffer records_;
    // What of the open file the counters already hold.
    std::uint64_t countedInFile_ = 0;
    int lastSecond_ = -1;
    ClosedFile open_;
    FileKey openKey_;
    std::deque<ClosedFile> closed_;
    std::int32_t fileIndex_ = 0;
    double fileMB_ = 0.0;
    // Starts full so that the first record is preceded by a look at the free space.
    double sinceReserveCheckMB_ = 1e300;
    double stretchMB_ = 0.0;
    bool everOpened_ = false;
};

}  // namespace

void writerThreadMain(const rkWriterJob& job, const std::atomic<bool>& stopRequested)
{
    try {
        Writer(job, stopRequested).run();
    } catch (const std::bad_alloc&) {
        // No room for the record buffer: nothing could be written.
        job.state->fail(rkStreamFailure::writeFailed, ENOMEM);
    }
}
