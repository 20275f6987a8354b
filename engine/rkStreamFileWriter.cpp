#include "engine/rkStreamFileWriter.h"

#include <strings.h>

#include <cerrno>

#include "engine/rkTestDataLayout.h"

namespace layout = rkTestDataLayout;

rkStreamFileWriter::rkStreamFileWriter(const rkWriterJob& job) : rkStreamFileWriter(job, Handover{})
{}

rkStreamFileWriter::rkStreamFileWriter(const rkWriterJob& job, Handover handover)
    : job_(job),
      state_(*job.state),
      holdFolder_(handover.holdFolder),
      frameMB_((job.payloadSize + layout::kHeaderBytes) / layout::kBytesPerMB),
      writeBehind_(handover.writeBehindBytes),
      records_(job.payload ? job.payload->data() : nullptr, job.payloadSize, handover.chunkBytes)
{}

bool rkStreamFileWriter::open()
{
    fileIndex_ = state_.fileIndex.load(std::memory_order_relaxed);
    if (!layout::openStreamFolder(job_.drivePath, layout::kWriteFolder, job_.name, stream_)) {
        state_.fail(rkStreamFailure::folderUnavailable);
        return false;
    }
    releaseFolder();
    return true;
}

bool rkStreamFileWriter::streamFolder()
{
    return stream_.isOpen() || layout::openStreamFolder(job_.drivePath, layout::kWriteFolder, job_.name, stream_);
}

void rkStreamFileWriter::releaseFolder()
{
    if (!holdFolder_) stream_.close();
}

rkStreamFileWriter::Appended rkStreamFileWriter::append()
{
    if (sinceReserveCheckMB_ >= stretchMB_) {
        // The free space is judged with every record so far in the file.
        flushRecords();
        if (!keepReserve()) return Appended::stopWriting;
        sinceReserveCheckMB_ = 0.0;
    }
    // Once per record, as the record's own stamp; the platform converts to local time only when
    // the second changes.
    const rkPlatformClock::LocalTime now = rkPlatformClock::localNow();
    const FileKey key{now.year, now.month, now.day, now.hour, now.minute, fileIndex_};
    // The name is a function of the key alone, so it is formed only when the key changes.
    if (!file_.isOpen() || key != openKey_) {
        const std::string candidate = layout::writtenFileName(now, fileIndex_);
        if (!file_.isOpen() || strcasecmp(candidate.c_str(), open_.name.c_str()) != 0) beginFile(now, candidate);
        openKey_ = key;
    }
    if (!file_.isOpen()) return Appended::noFile;
    Appended appended = Appended::kept;
    if (records_.append(static_cast<std::uint8_t>(now.second), static_cast<std::uint32_t>(now.milliseconds))) {
        flushRecords();
        appended = Appended::wentOut;
    }
    sinceReserveCheckMB_ += frameMB_;
    fileMB_ += frameMB_;
    state_.currentFileMB.store(fileMB_, std::memory_order_relaxed);
    if (fileMB_ >= job_.fileLimitMB) nextFileIndex();
    return appended;
}

void rkStreamFileWriter::finish()
{
    closeFile();
}

void rkStreamFileWriter::abandon()
{
    records_.clear();
    file_.close();
}

// Hands the gathered records to the file in one call.
void rkStreamFileWriter::flushRecords()
{
    if (records_.empty() || !file_.isOpen()) return;
    records_.writeTo(file_);
    writeBehind_.wrote(file_, records_.size(), [this] { countStored(); });
    records_.clear();
}

// Bytes count once the write-behind knows them to be on the drive, never while they are only in
// memory.
void rkStreamFileWriter::countStored()
{
    const std::uint64_t onDrive = writeBehind_.onDrive();
    if (onDrive > countedInFile_) state_.counters.addBytes(onDrive - countedInFile_);
    countedInFile_ = onDrive;
}

void rkStreamFileWriter::nextFileIndex()
{
    ++fileIndex_;
    state_.fileIndex.store(fileIndex_, std::memory_order_relaxed);
}

void rkStreamFileWriter::beginFile(const rkPlatformClock::LocalTime& now, const std::string& name)
{
    closeFile();
    open_ = {layout::timeFolderNames(now.year, now.month, now.day, now.hour), name};
    rkPlatformFolder hour;
    errno = 0;
    if (streamFolder() && layout::openTimeFolders(stream_, now.year, now.month, now.day, now.hour, hour) &&
        file_.open(hour, name, rkPlatformFile::Mode::createForWrite)) {
        everOpened_ = true;
        state_.endBlocked(rkPlatformClock::monotonicMs());
    } else {
        // Tried again with the next record; the time it takes counts against the drive.
        state_.startBlocked(rkPlatformClock::monotonicMs(), errno);
    }
    releaseFolder();
    writeBehind_.begin();
    countedInFile_ = 0;
    fileMB_ = 0.0;
    state_.currentFileMB.store(0.0, std::memory_order_relaxed);
}

void rkStreamFileWriter::closeFile()
{
    if (!file_.isOpen()) return;
    flushRecords();
    writeBehind_.finish(file_, [this] { countStored(); });
    file_.close();
    closed_.push_back(open_);
}

// Keeps the drive's free space above the reserve for the next stretch of writing, as a recorder's
// retention does: this stream's oldest files go first. A drive that passed the space check may
// hold less than a whole stretch above the reserve; once nothing of the stream's own is left to
// give back, the stretch shrinks to what there is. False when there is nothing above the reserve.
bool rkStreamFileWriter::keepReserve()
{
    for (;;) {
        std::uint64_t freeBytes = 0;
        if (!streamFolder() || !stream_.freeBytes(freeBytes)) {
            state_.fail(rkStreamFailure::writeFailed);
            return false;
        }
        const double roomMB = static_cast<double>(freeBytes) / layout::kBytesPerMB - job_.reserveMB;
        if (roomMB >= job_.reserveCheckMB) {
            stretchMB_ = job_.reserveCheckMB;
            releaseFolder();
            return true;
        }
        if (closed_.empty()) {
            if (!file_.isOpen() || fileMB_ <= 0.0) {
                releaseFolder();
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

void rkStreamFileWriter::removeClosed(const ClosedFile& closed)
{
    rkPlatformFolder hour;
    if (hour.openDescendant(stream_, closed.folders, false)) hour.removeFile(closed.name);
}
