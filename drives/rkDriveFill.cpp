#include "drives/rkDriveFill.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "common/rkUtilsFormat.h"
#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformInterrupt.h"

namespace {

constexpr std::uint64_t kMB = 1048576;
constexpr std::size_t kWriteChunk = 4 * kMB;

double percentFullOf(const rkPlatformFolder& folder)
{
    std::uint64_t total = 0, unused = 0;
    if (!folder.totalBytes(total) || !folder.unusedBytes(unused) || total == 0) return 0.0;
    return 100.0 * static_cast<double>(total - std::min(unused, total)) / static_cast<double>(total);
}

bool stopped(const std::atomic<bool>* stop)
{
    return rkPlatformInterrupt::stopRequested() || (stop != nullptr && stop->load());
}

// True when all of it was written, false when a stop ended it first.
bool writeZeros(rkPlatformFile& file, std::uint64_t bytes, std::atomic<std::uint64_t>* progress,
                const std::atomic<bool>* stop)
{
    // Never destroyed: a fill thread given up on while the drive did not answer may still write
    // from it after main has returned and the program's statics are gone.
    static const char* const zeros = new char[kWriteChunk]();
    // One chunk on its way while the next is written: the fill moves at the drive's pace and
    // counts what reached it, instead of piling a whole file into memory for one long sync.
    std::uint64_t done = 0;
    std::size_t inFlight = 0;
    while (done < bytes && !stopped(stop)) {
        const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(kWriteChunk, bytes - done));
        file.write(zeros, part);
        file.startWriteBack(done, part);
        if (inFlight > 0) {
            file.finishWriteBack(done - inFlight, inFlight);
            if (progress) progress->fetch_add(inFlight);
        }
        inFlight = part;
        done += part;
    }
    file.sync();
    if (progress) progress->fetch_add(inFlight);
    return done == bytes;
}

}  // namespace

std::uint64_t rkDriveFill::placeholderBytes(std::uint64_t totalBytes, std::uint64_t unusedBytes,
                                            std::uint64_t freeBytes, std::uint64_t keepFree, std::uint32_t percent)
{
    const std::uint64_t used = totalBytes - std::min(unusedBytes, totalBytes);
    const auto target = static_cast<std::uint64_t>(static_cast<double>(totalBytes) * percent / 100.0);
    if (target <= used || freeBytes <= keepFree) return 0;
    const std::uint64_t bytes = std::min(target - used, freeBytes - keepFree);
    return bytes / kMB * kMB;
}

rkDriveFill::Result rkDriveFill::fill(const std::string& driveRoot, std::uint32_t percent, double keepFreeMB,
                                      bool write, std::atomic<std::uint64_t>* progress, const std::atomic<bool>* stop)
{
    Result result;
    rkPlatformFolder testData, folder;
    if (!rkTestDataLayout::openTestDataRoot(driveRoot, testData) || !folder.openChild(testData, kFolder, true)) {
        result.status = Status::failed;
        result.error = "the placeholders' folder could not be made";
        return result;
    }
    std::uint64_t total = 0, unused = 0, free = 0;
    if (!folder.totalBytes(total) || !folder.unusedBytes(unused) || !folder.freeBytes(free)) {
        result.status = Status::failed;
        result.error = "the drive does not tell its size";
        return result;
    }
    const std::uint64_t wanted = placeholderBytes(
        total, unused, free, static_cast<std::uint64_t>(keepFreeMB * static_cast<double>(kMB)), percent);
    try {
        for (std::uint32_t index = 0; result.placeholderBytes < wanted; ++index) {
            if (stopped(stop)) {
                result.status = Status::stopped;
                break;
            }
            const std::uint64_t bytes = std::min(kFileBytes, wanted - result.placeholderBytes);
            rkPlatformFile file;
            if (!file.open(folder, rkFormat("fill_%05u.bin", index), rkPlatformFile::Mode::createForWrite)) {
                result.status = Status::failed;
                result.error = "a placeholder could not be made";
                break;
            }
            if (write) {
                if (!writeZeros(file, bytes, progress, stop)) {
                    result.status = Status::stopped;
                    break;
                }
            } else if (!file.preallocate(bytes)) {
                result.status = Status::unsupported;
                result.error = "the file system cannot reserve space without writing it";
                break;
            } else if (progress) {
                progress->fetch_add(bytes);
            }
            file.close();
            result.placeholderBytes += bytes;
        }
    } catch (const std::system_error& e) {
        result.status = Status::failed;
        result.error = e.code().message();
    }
    if (result.status != Status::filled) {
        remove(driveRoot);
        result.placeholderBytes = 0;
    }
    result.percentFull = percentFullOf(folder);
    return result;
}

bool rkDriveFill::remove(const std::string& driveRoot)
{
    // Through open handles only: a test-data folder or placeholders' folder swapped for a link is
    // never followed, and an entry in it is removed as the entry it is.
    rkPlatformFolder drive, testData, folder;
    if (!drive.openPath(driveRoot) || !testData.openChild(drive, rkTestDataLayout::kRootFolder, false)) return true;
    rkPlatformFolder::Entry left;
    if (!testData.entry(kFolder, left)) return true;
    if (!folder.openChild(testData, kFolder, false)) return testData.removeFile(kFolder);
    std::vector<rkPlatformFolder::Entry> entries;
    if (folder.list(entries))
        for (const auto& entry : entries)
            if (entry.kind != rkPlatformFolder::EntryKind::directory && !entry.foreignMount)
                folder.removeFile(entry.name);
    folder.close();
    testData.removeFolder(kFolder);
    return !testData.entry(kFolder, left);
}
