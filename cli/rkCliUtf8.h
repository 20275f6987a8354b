#pragma once

#include <cstddef>
#include <string_view>

// Reading UTF-8 as a terminal does, for the command line's escapes and column widths.
namespace rkCliUtf8 {
// The length of the well-formed UTF-8 sequence that begins at `at` (1 to 4), or 0 where the byte
// there begins none: a stray continuation byte, an overlong form, a surrogate, a cut-off sequence.
std::size_t sequenceLength(std::string_view text, std::size_t at);
// The code point of a sequence sequenceLength found well formed.
char32_t codePoint(std::string_view text, std::size_t at, std::size_t length);
// Characters a terminal shows for text: one per well-formed sequence and one per byte of none.
std::size_t characterCount(std::string_view text);
}  // namespace rkCliUtf8
