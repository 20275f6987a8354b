#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>

// How many of a file's pages the page cache holds now (mincore over a mapping of the file): what a
// test that must read from the drive, or must not flood memory, can see of the cache.
inline constexpr std::size_t kUnknownResidency = std::numeric_limits<std::size_t>::max();
std::size_t residentPages(const std::filesystem::path& file);
