/*
 * Formats into a stack buffer first and repeats the work in a string of the exact size only when
 * the text is longer; a formatting error gives an empty string.
 */
#include "common/rkUtilsFormat.h"

#include <cstdarg>
#include <cstdio>

std::string rkFormat(const char* format, ...)
{
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up `args`, so a second pass needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (length < 0) {
        va_end(again);
        return text;
    }
    // The length leaves out the terminator: 255 characters fit, 256 do not.
    if (static_cast<std::size_t>(length) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(length));
    } else {
        text.resize(static_cast<std::size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}
