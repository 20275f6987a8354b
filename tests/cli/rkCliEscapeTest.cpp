/*
 * Checks how text is made printable for a terminal: controls in a name or a message come out as
 * escapes, and the remaining bytes pass through. The expected strings pin the exact form, while
 * holdsAControl decides on its own, from the decoded code points, whether a control is left, so
 * the byte sweep needs no expected strings. The last test covers the counting of characters, where
 * broken UTF-8 counts one per byte.
 */
#include "cli/rkCliEscape.h"

#include <gtest/gtest.h>

#include "cli/rkCliUtf8.h"
#include "common/rkUtilsUtf8.h"
#include "platform/rkPlatformPath.h"

namespace {

// Whether a terminal could take any part of text for a control: a C0 byte, DEL, a UTF-8 C1 code
// point, or a lone byte of the C1 range.
bool holdsAControl(const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = rkUtilsUtf8::sequenceLength(text, at);
        // A length of 0 means that no valid sequence starts here, so the byte is judged alone and
        // the scan moves one byte on. In E0 80 9B nothing decodes, and 80 is reported at the
        // second step.
        if (length == 0) {
            if (byte >= 0x80 && byte <= 0x9F) return true;
            ++at;
            continue;
        }
        const char32_t point = rkUtilsUtf8::codePoint(text, at, length);
        if (point < 0x20 || point == 0x7F || (point >= 0x80 && point <= 0x9F)) return true;
        at += length;
    }
    return false;
}

}  // namespace

TEST(rkCliEscape, ControlsOfEveryKindGoOutEscapedAndTheRestUnchanged)
{
    const bool separator = rkPlatformPath::isSeparator('\\');
    struct Case {
        std::string name;
        std::string shown;
        const char* why;
    };
    // Some literals are split because a \x escape takes as many hex digits as follow: \x9b31 would
    // be read as one number. The NUL case gives its length, 5, as a C string would end at the NUL.
    const Case cases[] = {
        {"/mnt/video1/", "/mnt/video1/", "plain"},
        {"/a\tb\nc\rd/", "/a\\tb\\nc\\rd/", "tab, newline and carriage return by their letters"},
        {"/\x1b[2J\x1b]0;owned\x07/", "/\\x1b[2J\\x1b]0;owned\\x07/", "an escape sequence and a bell"},
        {std::string("/a\0b/", 5), "/a\\x00b/", "a NUL"},
        {"/\x7f/", "/\\x7f/", "DEL"},
        {"/\xc2\x9b"
         "31m/",
         "/\\xc2\\x9b31m/", "U+009B, the one-character CSI"},
        {"/\xc2\x85/", "/\\xc2\\x85/", "U+0085, next line"},
        {"/\x9b"
         "31m/",
         "/\\x9b31m/", "a lone C1 byte, CSI to a terminal not in UTF-8"},
        {"/\xe0\x80\x9b/", "/\xe0\\x80\\x9b/", "an overlong form hides nothing"},
        {"/kam\xc3\xa9ra/", "/kam\xc3\xa9ra/", "é"},
        {"/\xe2\x82\xac/", "/\xe2\x82\xac/", "€, whose middle byte lies in the C1 range"},
        {"/\xc2\xa0/", "/\xc2\xa0/", "U+00A0 is no control"},
        {"/\xe6\x97\xa5\xe6\x9c\xac/", "/\xe6\x97\xa5\xe6\x9c\xac/", "CJK"},
        {"/cam\xff/", "/cam\xff/", "a byte that is no UTF-8 and no control"},
        {"/a\\b/", separator ? "/a\\b/" : "/a\\\\b/", "the backslash, unless it separates folders"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rkCliEscaped(c.name), c.shown) << c.why;
        EXPECT_FALSE(holdsAControl(rkCliEscaped(c.name))) << c.why;
    }
}

TEST(rkCliEscape, NoByteOrC1CharacterReachesTheTerminalUnescaped)
{
    for (int first = 0; first < 256; ++first) {
        const std::string one(1, static_cast<char>(first));
        EXPECT_FALSE(holdsAControl(rkCliEscaped("x" + one + "y"))) << first;
        // 80 to BF are the UTF-8 continuation bytes: after C2, 80 to 9F make a C1 code point, and
        // after an ASCII letter they stand alone, so both forms are tried.
        for (int second = 0x80; second < 0xC0; ++second) {
            const std::string two = one + static_cast<char>(second);
            EXPECT_FALSE(holdsAControl(rkCliEscaped(two))) << first << " " << second;
        }
    }
}

TEST(rkCliEscape, AMessageKeepsItsBackslashesAndLosesItsControls)
{
    // The two backslashes of the first message stay two. Doubling them, as rkCliEscaped does where
    // a backslash is no separator, would give four.
    const std::pair<std::string, std::string> cases[] = {
        {"--drive /a\\\\b: no such folder", "--drive /a\\\\b: no such folder"},
        {"--mode: \x1b[2J is not one of", "--mode: \\x1b[2J is not one of"},
        {"two\nlines", "two\\nlines"},
        {"--mode: \xc2\x9b"
         "2J",
         "--mode: \\xc2\\x9b2J"},
    };
    for (const auto& [message, shown] : cases) EXPECT_EQ(rkCliControlsEscaped(message), shown) << shown;
}

TEST(rkCliUtf8, CharactersAreCountedAsATerminalShowsThem)
{
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0},
        {"Drive", 5},
        {"kam\xc3\xa9ra", 6},
        {"\xe6\x97\xa5\xe6\x9c\xac", 2},
        {"\xf0\x9f\x93\xb7", 1},
        {"cam\xff", 4},
        {"\xe2\x82", 2},          // a sequence cut short: one per byte
        {"\xed\xa0\x80", 3},      // a surrogate is no character
        {"\xc0\xaf", 2},          // an overlong slash neither
        {"\xf4\x90\x80\x80", 4},  // beyond U+10FFFF
    };
    for (const auto& [text, count] : cases) EXPECT_EQ(rkCliUtf8::characterCount(text), count) << text;
}
