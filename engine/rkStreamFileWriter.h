#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "engine/rkRecordBuffer.h"
#include "engine/rkStreamJobs.h"
#include "platform/rkPlatformClock.h"
#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformWriteBehind.h"

// The files of one camera stream below its stream folder: each record goes into the file its
// local time and sequence number name (a new one each minute and after the file limit), written
// out with write-behind, while the drive's free space is kept above the reserve by removing the
// stream's own oldest files, as a recorder's retention does. Both the flat-out writer and the
// paced recorder hand their records to it, so that both leave the same tree.
class rkStreamFileWriter {
public:
    enum class Appended {
        kept,        // in the record buffer
        wentOut,     // the buffer went to the file with this record: bytes may have been counted
        noFile,      // no file takes records now (it could not be made); tried again next time
        stopWriting  // nothing is left above the reserve, or the free space cannot be read
    };

    // How a writer hands its records over.
    struct Handover {
        // Gathered before a write call: the flat-out writer gathers large chunks, a paced camera
        // hands each frame over as it comes.
        std::size_t chunkBytes = rkRecordBuffer::kChunkBytes;
        // The write-behind's chunk: what a file may have written but not yet on the drive is two
        // of them.
        std::uint64_t writeBehindBytes = rkPlatformWriteBehind::kChunkBytes;
        // Without it the stream folder is opened only while it is needed, so that a drive of
        // thousands of cameras keeps one open handle per camera.
        bool holdFolder = true;
    };

    // The job must outlive the writer.
    explicit rkStreamFileWriter(const rkWriterJob& job);
    rkStreamFileWriter(const rkWriterJob& job, Handover handover);
    rkStreamFileWriter(const rkStreamFileWriter&) = delete;
    rkStreamFileWriter& operator=(const rkStreamFileWriter&) = delete;

    // Makes and opens the stream folder; false, with the failure noted in the job's state, when
    // it is not a real folder of the drive.
    bool open();
    // One record stamped with the local time of now; on a failed write std::system_error.
    Appended append();
    // What is gathered goes to the file, the file to the drive, and the file is closed.
    void finish();
    // After a failed write: the file is closed as it is, nothing more is written.
    void abandon();
    // Whether any file took records in this run.
    bool everOpened() const { return everOpened_; }
    std::uint32_t recordBytes() const { return records_.recordBytes(); }

private:
    struct FileKey {
        int year = -1, month = -1, day = -1, hour = -1, minute = -1;
        std::int32_t fileIndex = -1;
        bool operator==(const FileKey&) const = default;
    };
    // A file this run has written and closed, named below the stream folder.
    struct ClosedFile {
        std::array<std::string, 4> folders;
        std::string name;
    };

    bool streamFolder();
    void releaseFolder();
    void flushRecords();
    void countStored();
    void nextFileIndex();
    void beginFile(const rkPlatformClock::LocalTime& now, const std::string& name);
    void closeFile();
    bool keepReserve();
    void removeClosed(const ClosedFile& closed);

    const rkWriterJob& job_;
    rkStreamRoleState& state_;
    bool holdFolder_;
    double frameMB_;
    rkPlatformFolder stream_;
    rkPlatformFile file_;
    rkPlatformWriteBehind writeBehind_;
    rkRecordBuffer records_;
    // What of the open file the counters already hold.
    std::uint64_t countedInFile_ = 0;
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
