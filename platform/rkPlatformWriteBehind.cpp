#include "platform/rkPlatformWriteBehind.h"

#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformProgress.h"

void rkPlatformWriteBehind::begin()
{
    written_ = sent_ = onDrive_ = stored_ = 0;
}

void rkPlatformWriteBehind::wrote(rkPlatformFile& file, std::uint64_t bytes)
{
    written_ += bytes;
    if (written_ - sent_ < chunkBytes_) return;
    // Once a chunk: each means the drive took the one before it.
    rkPlatformProgress::beat();
    file.startWriteBack(sent_, written_ - sent_);
    if (sent_ > onDrive_) file.finishWriteBack(onDrive_, sent_ - onDrive_);
    onDrive_ = sent_;
    sent_ = written_;
    if (onDrive_ - stored_ < kFlushBytes) return;
    file.sync();
    stored_ = onDrive_;
}

void rkPlatformWriteBehind::finish(rkPlatformFile& file)
{
    if (written_ > onDrive_) file.finishWriteBack(onDrive_, written_ - onDrive_);
    file.sync();
    rkPlatformProgress::beat();
    onDrive_ = sent_ = stored_ = written_;
}
