#include "platform/rkPlatformWriteBehind.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformProgress.h"

namespace {

std::atomic<rkPlatformWriteBehind::WaitHook> waitHook{nullptr};

}  // namespace

// Sends what is written in pieces as they fill, where the platform can write part of a file by
// itself: a drive takes each piece as its own request, so a slow drive's bytes arrive, and count,
// a piece at a time rather than in lumps of a chunk.
void rkPlatformWriteBehind::send(rkPlatformFile& file, std::uint64_t unit)
{
    while (written_ - sent_ >= unit) {
        file.startWriteBack(sent_, unit);
        sent_ += unit;
    }
}

// Ranges reach the drive in the order they were sent, so waiting for them piece by piece costs
// nothing on a fast drive.
void rkPlatformWriteBehind::waitUntilOnDrive(rkPlatformFile& file, std::uint64_t end, const Stored& stored)
{
    const std::uint64_t piece = rkPlatformFile::writeBackPieceBytes();
    while (onDrive_ < end) {
        const std::uint64_t length = piece == 0 ? end - onDrive_ : std::min(piece, end - onDrive_);
        // The hook stands for the drive holding the data, so its time counts as the drive's.
        const auto before = std::chrono::steady_clock::now();
        if (const WaitHook hook = waitHook.load(std::memory_order_acquire)) hook(length);
        file.finishWriteBack(onDrive_, length);
        if (piece != 0) {
            const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - before;
            windowBytes_ =
                fittedWindow({windowBytes_, std::min(2 * piece, chunkBytes_), chunkBytes_}, length, waited.count());
        }
        onDrive_ += length;
        rkPlatformProgress::beat();
        if (stored) stored();
    }
}

// What is on its way to the drive is what a stop has to wait for, so a slow drive gets no more on
// its way than it takes in about a second. The window shrinks at once and grows by doubling, so a
// wait that found its piece already there does not put a whole chunk on the way to a slow drive.
std::uint64_t rkPlatformWriteBehind::fittedWindow(const Window& window, std::uint64_t length, double seconds)
{
    const double fits = seconds > 0.0 ? static_cast<double>(length) / seconds * kWindowSeconds : 1e300;
    const std::uint64_t target = fits >= static_cast<double>(window.most)
                                     ? window.most
                                     : std::max(window.least, static_cast<std::uint64_t>(fits));
    return target < window.now ? target : std::min(target, 2 * window.now);
}

void rkPlatformWriteBehind::setWaitHook(WaitHook hook)
{
    waitHook.store(hook, std::memory_order_release);
}

void rkPlatformWriteBehind::begin()
{
    written_ = sent_ = onDrive_ = stored_ = 0;
}

void rkPlatformWriteBehind::wrote(rkPlatformFile& file, std::uint64_t bytes, const Stored& stored)
{
    written_ += bytes;
    const std::uint64_t piece = rkPlatformFile::writeBackPieceBytes();
    if (piece == 0) {
        // Whole chunks: each one sent means the drive has the one before it.
        if (written_ - sent_ < chunkBytes_) return;
        file.startWriteBack(sent_, written_ - sent_);
        waitUntilOnDrive(file, sent_, stored);
        sent_ = written_;
    } else {
        // A sliding window: at most a chunk sent and not yet on the drive.
        send(file, piece);
        if (sent_ - onDrive_ <= windowBytes_) return;
        waitUntilOnDrive(file, sent_ - windowBytes_, stored);
    }
    if (onDrive_ - stored_ < kFlushBytes) return;
    file.sync();
    stored_ = onDrive_;
}

void rkPlatformWriteBehind::finish(rkPlatformFile& file, const Stored& stored)
{
    if (written_ > sent_) file.startWriteBack(sent_, written_ - sent_);
    waitUntilOnDrive(file, written_, stored);
    file.sync();
    rkPlatformProgress::beat();
    onDrive_ = sent_ = stored_ = written_;
}
