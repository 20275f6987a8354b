/*
 * One table ties each mode to its words, and lookups in both directions scan it, so a word handed
 * out here reads back as the same mode. The row order is the order in which keys() and choices()
 * list the modes.
 */
#include "drives/rkTestModeNames.h"

#include <array>

namespace rkTestModeNames {
namespace {

struct Names {
    rkTestMode mode;
    const char* key;
    const char* name;
    const char* choice;
};

constexpr std::array<Names, 3> kNames{{
    {rkTestMode::write, "write", "Write", "Data Write Test"},
    {rkTestMode::read, "read", "Read", "Data Read Test"},
    {rkTestMode::writeAndRead, "both", "Write and read", "Data Write and Read Test"},
}};

const Names& namesOf(rkTestMode mode)
{
    for (const Names& names : kNames)
        if (names.mode == mode) return names;
    // A number outside the enum, possible through a cast, gets the last row's words, so callers
    // never receive a null pointer.
    return kNames.back();
}

}  // namespace

const char* key(rkTestMode mode)
{
    return namesOf(mode).key;
}

std::optional<rkTestMode> fromKey(std::string_view key)
{
    // The match is exact and case-sensitive: "write" is found, "Write" gives nullopt.
    for (const Names& names : kNames)
        if (key == names.key) return names.mode;
    return std::nullopt;
}

std::vector<std::string> keys()
{
    std::vector<std::string> all;
    for (const Names& names : kNames) all.emplace_back(names.key);
    return all;
}

const char* name(rkTestMode mode)
{
    return namesOf(mode).name;
}

std::vector<std::string> choices()
{
    std::vector<std::string> offered;
    for (const Names& names : kNames) offered.emplace_back(names.choice);
    return offered;
}

std::optional<rkTestMode> fromChoice(std::string_view choice)
{
    for (const Names& names : kNames)
        if (choice == names.choice) return names.mode;
    return std::nullopt;
}

}  // namespace rkTestModeNames
