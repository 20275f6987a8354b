/*
 * Walks the text sequence by sequence; a length of zero still advances one byte, so the loop
 * always ends.
 */
#include "cli/rkCliUtf8.h"

#include "common/rkUtilsUtf8.h"

namespace rkCliUtf8 {

std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) {
        const std::size_t length = rkUtilsUtf8::sequenceLength(text, at);
        at += length ? length : 1;
    }
    return count;
}

}  // namespace rkCliUtf8
