#include "common/rkUtilsUtf8.h"

#include <gtest/gtest.h>

#include <string>

// The reports tell a path that is not UTF-8 by its bytes in hex and the terminal shows each byte of
// no character as one: both ask here, so each edge of RFC 3629 is one row.
TEST(rkUtilsUtf8, SequencesAreWellFormedExactlyAsRfc3629Has)
{
    const struct {
        std::string text;
        std::size_t length;  // of the sequence at 0; 0: none
        char32_t point;
    } cases[] = {
        {"a", 1, U'a'},
        {"\x7f", 1, 0x7F},
        {"\xc2\x80", 2, 0x80},
        {"\xdf\xbf", 2, 0x7FF},
        {"\xe0\xa0\x80", 3, 0x800},
        {"\xed\x9f\xbf", 3, 0xD7FF},
        {"\xee\x80\x80", 3, 0xE000},
        {"\xef\xbf\xbf", 3, 0xFFFF},
        {"\xf0\x90\x80\x80", 4, 0x10000},
        {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
        {"\x80", 0, 0},              // a stray continuation byte
        {"\xc0\xaf", 0, 0},          // overlong "/"
        {"\xc1\xbf", 0, 0},          // overlong
        {"\xe0\x9f\xbf", 0, 0},      // overlong below U+0800
        {"\xed\xa0\x80", 0, 0},      // a surrogate
        {"\xf0\x8f\xbf\xbf", 0, 0},  // overlong below U+10000
        {"\xf4\x90\x80\x80", 0, 0},  // beyond U+10FFFF
        {"\xf5\x80\x80\x80", 0, 0},
        {"\xff", 0, 0},
        {"\xe6\x97", 0, 0},  // cut off at the end
        {"\xe6\x41\x41", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rkUtilsUtf8::sequenceLength(c.text, 0), c.length) << testing::PrintToString(c.text);
        if (c.length > 0) {
            EXPECT_EQ(rkUtilsUtf8::codePoint(c.text, 0, c.length), c.point);
        }
        EXPECT_EQ(rkUtilsUtf8::isUtf8(c.text), c.length == c.text.size()) << testing::PrintToString(c.text);
        EXPECT_EQ(rkUtilsUtf8::isUtf8("/mnt/" + c.text + "/x"), c.length == c.text.size())
            << "anywhere in a path: " << testing::PrintToString(c.text);
    }
    EXPECT_TRUE(rkUtilsUtf8::isUtf8(""));
}
