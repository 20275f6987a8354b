#include "platform/rkPlatformWriteBehind.h"

#include "platform/rkPlatformFile.h"

void rkPlatformWriteBehind::begin()
{
    written_ = sent_ = onDrive_ = stored_ = 0;
}

void rkPlatformWriteBehind::wrote(rkPlatformFile& file, std::uint64_t bytes)
{
    written_ += bytes;
    if (written_ - sent_ < chunkBytes_) return;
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
    onDrive_ = sent_ = stored_ = written_;
}
