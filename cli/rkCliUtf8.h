#pragma once

#include <cstddef>
#include <string_view>

// Reading UTF-8 as a terminal does, for the command line's column widths.
namespace rkCliUtf8 {
// Characters a terminal shows for text: one per well-formed sequence and one per byte of none.
std::size_t characterCount(std::string_view text);
}  // namespace rkCliUtf8
