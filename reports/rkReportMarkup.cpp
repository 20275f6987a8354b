/*
 * Turns raw values into the small pieces of markup and text that the report pages are put together
 * from. Text from outside goes through escaped, which reads it one UTF-8 sequence at a time and
 * writes each character back as a reference, a visible symbol, a replacement or itself. The row
 * and badge helpers join their arguments as given, so a caller escapes outside text before passing
 * it in.
 */
#include "reports/rkReportMarkup.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "common/rkUtilsFormat.h"
#include "common/rkUtilsUtf8.h"
#include "runs/rkRunRecord.h"

namespace rkReportMarkup {
namespace {

const char* const kReplacement = "\xef\xbf\xbd";

// Writes one code point as one to four bytes, six bits in each byte after the first. U+2409, the
// symbol for a tab, becomes e2 90 89.
void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// The length of the well-formed UTF-8 sequence at `i` and its code point; 0 when there is none.
std::size_t decode(const std::string& text, std::size_t i, std::uint32_t& c)
{
    const std::size_t length = rkUtilsUtf8::sequenceLength(text, i);
    if (length > 0) c = rkUtilsUtf8::codePoint(text, i, length);
    return length;
}

}  // namespace

std::string escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t c = 0;
        const std::size_t length = decode(text, i, c);
        if (length == 0) {
            out += kReplacement;
            // Steps over one byte only, so decoding picks up again at the very next one and a
            // valid character after a stray byte is kept.
            ++i;
            continue;
        }
        // Moved on before the switch, because its cases continue the outer loop directly.
        i += length;
        switch (c) {
            case '&':
                out += "&amp;";
                continue;
            case '<':
                out += "&lt;";
                continue;
            case '>':
                out += "&gt;";
                continue;
            case '"':
                out += "&quot;";
                continue;
            case '\'':
                out += "&#39;";
                continue;
            default:
                break;
        }
        if (c < 0x20)
            appendUtf8(out, 0x2400 + c);
        else if (c == 0x7f)
            appendUtf8(out, 0x2421);
        else if ((c >= 0x80 && c <= 0x9f) || c == 0xfffe || c == 0xffff)
            out += kReplacement;
        else
            appendUtf8(out, c);
    }
    return out;
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char b : bytes) {
        // The loop variable is unsigned, so a byte of 0x80 or more can't give a negative index
        // here.
        text += digits[b >> 4];
        text += digits[b & 0xf];
    }
    return text;
}

std::string fixed(double value, int decimals)
{
    if (!std::isfinite(value)) value = 0.0;
    std::array<char, 64> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    // Fixed notation of a huge value, such as 1e300 with its 301 digits, doesn't fit the 64
    // characters and shows as "0".
    if (error != std::errc()) return "0";
    // to_chars writes no terminating zero, so the text is bounded by end. With three decimals,
    // -0.0004 arrives here as "-0.000" and leaves as "0.000".
    std::string text(buffer.data(), end);
    // A value that rounds to zero from below would show as "-0.000".
    if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);
    return text;
}

std::string badge(const char* cls, const std::string& word)
{
    return "<span class=\"badge " + std::string(cls) + "\">" + word + "</span>";
}

std::string driveName(const std::string& drive)
{
    std::string html = "<span class=\"name\">" + escaped(drive) + "</span>";
    // Two different names with invalid bytes can look alike once those bytes are replaced; the hex
    // keeps them apart.
    if (!rkUtilsUtf8::isUtf8(drive)) html += "<span class=\"bytes\">bytes: " + hex(drive) + "</span>";
    return html;
}

std::string row(const std::string& heading, const std::string& cls, const std::string& content)
{
    return "<tr><th>" + heading + "</th><td class=\"" + cls + "\">" + content + "</td></tr>\n";
}

std::string dateText(const rkPlatformClock::LocalTime& t)
{
    return rkFormat("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::string stoppedNote(const rkRunRecord& record)
{
    if (!record.stoppedEarly()) return {};
    return "<p id=\"stopped\" class=\"verdict problem\">" +
           rkRunOutcome::notProven(record.secondsRun(), record.seconds()) + "</p>\n";
}

}  // namespace rkReportMarkup
