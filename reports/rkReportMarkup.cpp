#include "reports/rkReportMarkup.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "common/rkUtilsFormat.h"
#include "runs/rkRunRecord.h"

namespace rkReportMarkup {
namespace {

const char* const kReplacement = "\xef\xbf\xbd";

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

// The length of the well-formed UTF-8 sequence at `i` (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF) and its code point; 0 when there is none.
std::size_t decode(const std::string& text, std::size_t i, std::uint32_t& c)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        c = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        c = lead & 0x0f;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        c = lead & 0x07;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xbf)) return 0;
        c = (c << 6) | (next & 0x3f);
    }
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
            ++i;
            continue;
        }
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

bool isUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t c = 0;
        const std::size_t length = decode(text, i, c);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char b : bytes) {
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
    if (error != std::errc()) return "0";
    std::string text(buffer.data(), end);
    // A value that rounds to zero from below would show as "-0.000".
    if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);
    return text;
}

std::string driveName(const std::string& drive)
{
    std::string html = "<span class=\"name\">" + escaped(drive) + "</span>";
    if (!isUtf8(drive)) html += "<span class=\"bytes\">bytes: " + hex(drive) + "</span>";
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
           rkRunCompletionText::notProven(record.secondsRun(), record.seconds()) + "</p>\n";
}

}  // namespace rkReportMarkup
