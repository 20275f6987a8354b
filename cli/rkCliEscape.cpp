#include "cli/rkCliEscape.h"

std::string rkCliEscaped(const std::string& path)
{
    std::string text;
    text.reserve(path.size());
    for (const char c : path) {
        switch (c) {
        case '\t': text += "\\t"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        case '\\': text += "\\\\"; break;
        default: text += c; break;
        }
    }
    return text;
}
