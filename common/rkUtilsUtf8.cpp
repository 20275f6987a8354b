/*
 * Walks a byte string one sequence at a time. The length check settles everything about
 * well-formedness, so the decoder tests nothing again and relies on the length it is handed. The
 * whole-text test starts at offset 0 and advances by each length found, stopping at the first 0;
 * an empty text passes.
 */
#include "common/rkUtilsUtf8.h"

namespace rkUtilsUtf8 {

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

}  // namespace

std::size_t sequenceLength(std::string_view text, std::size_t at)
{
    // The lead byte is read before the size is checked, so `at` must be below text.size().
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the range of the first continuation byte
    // 0xC0 and 0xC1 could only begin overlong forms: C1 BF would give U+007F.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong below U+10000
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    // Must come before byte(1) is read, or a cut-off sequence would be read past its end.
    if (at + length > text.size()) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!isContinuation(byte(i))) return 0;
    return length;
}

char32_t codePoint(std::string_view text, std::size_t at, std::size_t length)
{
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // E2 82 AC with length 3 goes 0x2, 0x82, 0x20AC. The length indexes the mask table, so it must
    // not exceed 4.
    char32_t value = static_cast<unsigned char>(text[at]) & kLeadMask[length];
    for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return value;
}

bool isUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

}  // namespace rkUtilsUtf8
