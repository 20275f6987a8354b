#pragma once

#include <cstddef>
#include <string_view>

// Reading UTF-8 as RFC 3629 has it: no overlong forms, no surrogates, nothing above U+10FFFF. Paths
// on Linux may hold any bytes, so whatever shows one (a report, the terminal) must tell.
namespace rkUtilsUtf8 {

// The length of the well-formed sequence that begins at `at` (1 to 4), or 0 where the byte there
// begins none: a stray continuation byte, an overlong form, a surrogate, a cut-off sequence.
std::size_t sequenceLength(std::string_view text, std::size_t at);
// The code point of a sequence sequenceLength found well formed.
char32_t codePoint(std::string_view text, std::size_t at, std::size_t length);
// Whether the text is well-formed UTF-8 throughout.
bool isUtf8(std::string_view text);

}  // namespace rkUtilsUtf8
