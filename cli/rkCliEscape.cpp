#include "cli/rkCliEscape.h"

#include "platform/rkPlatformPath.h"

std::string rkCliEscaped(const std::string& path)
{
    std::string text;
    text.reserve(path.size());
    for (const char c : path) {
        switch (c) {
        case '\t': text += "\\t"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        // Where it separates folders (Windows) it is no name's character and passes as it is.
        case '\\': text += rkPlatformPath::isSeparator('\\') ? "\\" : "\\\\"; break;
        default: text += c; break;
        }
    }
    return text;
}
