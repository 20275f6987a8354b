#include "platform/rkPlatformFolder.h"

rkPlatformFolder::~rkPlatformFolder()
{
    close();
}

rkPlatformFolder::rkPlatformFolder(rkPlatformFolder&& other) noexcept
    : handle_(other.handle_), lock_(other.lock_), device_(other.device_), mountId_(other.mountId_)
{
    other.handle_ = kNoHandle;
    other.lock_ = kNoHandle;
}

rkPlatformFolder& rkPlatformFolder::operator=(rkPlatformFolder&& other) noexcept
{
    if (&other != this) {
        close();
        handle_ = other.handle_;
        lock_ = other.lock_;
        device_ = other.device_;
        mountId_ = other.mountId_;
        other.handle_ = kNoHandle;
        other.lock_ = kNoHandle;
    }
    return *this;
}

// Written against openChild alone, so the same on every platform: each level is entered as a
// real folder of the same volume, never through a link.
bool rkPlatformFolder::openDescendant(const rkPlatformFolder& from, std::span<const std::string> names, bool create)
{
    if (names.empty()) return false;
    rkPlatformFolder level;
    const rkPlatformFolder* parent = &from;
    for (const std::string& name : names.first(names.size() - 1)) {
        rkPlatformFolder next;
        if (!next.openChild(*parent, name, create)) return false;
        level = std::move(next);
        parent = &level;
    }
    return openChild(*parent, names.back(), create);
}
