/*
 * Copies one file in 1 MiB chunks and reports success only once the data is on the destination
 * drive. The path form resolves each parent folder and hands over to the folder form, which does
 * the work. Each chunk is read, written and passed to the write-behind. Failures thrown by the
 * file layer end as false.
 */
#include <vector>

#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformFileSystem.h"
#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformWriteBehind.h"

// Written against the file layer alone: the same relative opens, write-behind and stop on every
// platform, so a copy never follows a link and its time is the drives' time.
namespace rkPlatformFileSystem {

bool copyFile(const rkPlatformFolder& sourceFolder, const std::string& sourceName,
              const rkPlatformFolder& destinationFolder, const std::string& destinationName,
              const std::atomic<bool>* stop)
{
    constexpr std::size_t kChunk = 1 << 20;
    try {
        rkPlatformFile in;
        rkPlatformFile out;
        // The source comes first: if it cannot be opened, the entry at the destination has not yet
        // been replaced.
        if (!in.open(sourceFolder, sourceName, rkPlatformFile::Mode::openForRead)) return false;
        if (!out.open(destinationFolder, destinationName, rkPlatformFile::Mode::createForWrite)) return false;
        std::vector<char> buffer(kChunk);
        rkPlatformWriteBehind writeBehind;
        for (;;) {
            if (stop && stop->load(std::memory_order_relaxed)) return false;
            const std::size_t got = in.read(buffer.data(), buffer.size());
            if (got > 0) out.write(buffer.data(), got);
            writeBehind.wrote(out, got);
            // A short read marks the end: 2.5 MiB takes reads of 1, 1 and 0.5 MiB, exactly 2 MiB a
            // third read of 0.
            if (got < buffer.size()) break;
        }
        writeBehind.finish(out);
        out.close();
        return true;
    } catch (...) {
        return false;
    }
}

bool copyFile(const std::string& source, const std::string& destination, const std::atomic<bool>* stop)
{
    rkPlatformFolder sourceFolder, destinationFolder;
    std::string sourceName, destinationName;
    return sourceFolder.openParent(source, sourceName) && destinationFolder.openParent(destination, destinationName) &&
           copyFile(sourceFolder, sourceName, destinationFolder, destinationName, stop);
}

}  // namespace rkPlatformFileSystem
