/*
 * Settles the race between a writing thread and its watcher: under one mutex, whichever of
 * giveUp() and beginRename() comes first decides, and the other then changes nothing.
 */
#include "platform/rkPlatformWholeFile.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace rkPlatformWholeFile {

std::string Progress::giveUp()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == State::renaming) return {};
    state_ = State::givenUp;
    // Taking the name out also clears it, so a second call returns empty.
    return std::exchange(temporary_, {});
}

void Progress::remove(const std::string& temporary)
{
    std::error_code ignored;
    // The name is UTF-8 on every platform.
    if (!temporary.empty()) std::filesystem::remove(std::u8string(temporary.begin(), temporary.end()), ignored);
}

bool Progress::givenUp() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return state_ == State::givenUp;
}

bool Progress::noteTemporary(const std::string& path)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (state_ != State::givenUp) {
            temporary_ = path;
            return true;
        }
    }
    // Runs after the lock is released: a removal that hangs on the drive would otherwise block the
    // watcher in giveUp().
    remove(path);
    return false;
}

bool Progress::beginRename()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == State::givenUp) return false;
    state_ = State::renaming;
    return true;
}

}  // namespace rkPlatformWholeFile
