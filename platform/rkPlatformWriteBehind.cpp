#include "platform/rkPlatformWriteBehind.h"

#include <atomic>

#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformProgress.h"

namespace {

std::atomic<rkPlatformWriteBehind::WaitHook> waitHook{nullptr};

void waitFor(rkPlatformFile& file, std::uint64_t offset, std::uint64_t length)
{
    if (const rkPlatformWriteBehind::WaitHook hook = waitHook.load(std::memory_order_acquire)) hook(length);
    file.finishWriteBack(offset, length);
}

}  // namespace

void rkPlatformWriteBehind::setWaitHook(WaitHook hook)
{
    waitHook.store(hook, std::memory_order_release);
}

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
    if (sent_ > onDrive_) waitFor(file, onDrive_, sent_ - onDrive_);
    onDrive_ = sent_;
    sent_ = written_;
    if (onDrive_ - stored_ < kFlushBytes) return;
    file.sync();
    stored_ = onDrive_;
}

void rkPlatformWriteBehind::finish(rkPlatformFile& file)
{
    if (written_ > onDrive_) waitFor(file, onDrive_, written_ - onDrive_);
    file.sync();
    rkPlatformProgress::beat();
    onDrive_ = sent_ = stored_ = written_;
}
