#include "platform/rkPlatformFolder.h"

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
