/*
 * Writes the text to stderr as it stands, adding no newline.
 */
#include "platform/rkPlatformDebug.h"

#include <cstdio>

namespace rkPlatformDebug {

void output(const char* text)
{
    std::fputs(text, stderr);
}

}  // namespace rkPlatformDebug
