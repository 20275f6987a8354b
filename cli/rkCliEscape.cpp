/*
 * Turns control characters into visible escapes in one pass, stepping by whole UTF-8 sequences
 * where the bytes form one and by single bytes elsewhere. Both public functions share this pass
 * and differ only in how a backslash is treated. Other bytes are copied as they are, so text that
 * is not UTF-8 keeps them.
 */
#include "cli/rkCliEscape.h"

#include <string_view>

#include "common/rkUtilsUtf8.h"
#include "common/rkUtilsFormat.h"
#include "platform/rkPlatformPath.h"

namespace {

void appendHex(std::string& text, std::string_view bytes)
{
    // The cast to unsigned char must come first: where char is signed, 0x9b widened directly would
    // print as ffffff9b.
    for (const char c : bytes) text += rkFormat("\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
}

void appendControl(std::string& text, char c)
{
    switch (c) {
        case '\t':
            text += "\\t";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        default:
            appendHex(text, std::string_view(&c, 1));
            break;
    }
}

bool isC1(char32_t codePoint)
{
    return codePoint >= 0x80 && codePoint <= 0x9F;
}

std::string escaped(const std::string& input, bool backslash)
{
    std::string text;
    text.reserve(input.size());
    const std::string_view view(input);
    for (std::size_t at = 0; at < view.size();) {
        const unsigned char byte = static_cast<unsigned char>(view[at]);
        const std::size_t length = rkUtilsUtf8::sequenceLength(view, at);
        if (length == 0) {
            // A byte of no character: a terminal that is not in UTF-8 reads 0x80 to 0x9F as C1.
            if (isC1(byte))
                appendHex(text, view.substr(at, 1));
            else
                text += view[at];
            ++at;
            continue;
        }
        const std::string_view sequence = view.substr(at, length);
        at += length;
        if (byte < 0x20 || byte == 0x7F) {
            // at already stands behind the sequence, and a C0 control or DEL is one byte long, so
            // at - 1 is that byte.
            appendControl(text, view[at - 1]);
        } else if (length > 1 && isC1(rkUtilsUtf8::codePoint(sequence, 0, length))) {
            appendHex(text, sequence);
        } else if (byte == '\\' && backslash) {
            // Where it separates folders (Windows) it is no name's character and passes as it is.
            text += rkPlatformPath::isSeparator('\\') ? "\\" : "\\\\";
        } else {
            text += sequence;
        }
    }
    return text;
}

}  // namespace

std::string rkCliEscaped(const std::string& name)
{
    return escaped(name, true);
}

std::string rkCliControlsEscaped(const std::string& message)
{
    return escaped(message, false);
}
