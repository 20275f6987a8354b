/*
 * Reads a start time with one of two patterns, epoch seconds first and then ISO 8601, and turns it
 * into a system clock moment. The patterns settle the digits and their number, so the conversions
 * need no checks of their own for stray characters; ranges are checked afterwards. check() builds
 * on parse() and adds the limits relative to `now`.
 */
#include "cli/rkCliStartTime.h"

#include <ctime>
#include <regex>

#include "cli/rkCliEscape.h"
#include "cli/rkCliUsageError.h"

namespace rkCliStartTime {

namespace {

using namespace std::chrono;

// Digits only, as every number of the command line; a fraction at most to the nanosecond.
const std::regex kEpoch(R"(([0-9]{1,12})(?:\.([0-9]{1,9}))?)");
// Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction and 8 the suffix; parse() relies on
// this numbering.
const std::regex kIso(
    R"(([0-9]{4})-([0-9]{2})-([0-9]{2})[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]{1,9}))?)?)"
    R"((Z|[+-][0-9]{2}(?::?[0-9]{2})?)?)");

nanoseconds fraction(const std::ssub_match& digits)
{
    if (!digits.matched) return nanoseconds(0);
    std::string padded = digits.str();
    // Padding on the right keeps the place value: "5" becomes 500000000 ns, half a second. The
    // patterns allow nine digits at most, so nothing is cut off.
    padded.resize(9, '0');
    return nanoseconds(std::stoll(padded));
}

int number(const std::ssub_match& digits, int absent = 0)
{
    return digits.matched ? std::stoi(digits.str()) : absent;
}

// The offset east of UTC that a suffix names (Z, +01, +0100, -05:30); nothing when out of range.
std::optional<minutes> offsetOf(const std::string& suffix)
{
    if (suffix == "Z") return minutes(0);
    const int sign = suffix[0] == '-' ? -1 : 1;
    const int hoursPart = std::stoi(suffix.substr(1, 2));
    std::string rest = suffix.substr(3);
    if (!rest.empty() && rest[0] == ':') rest.erase(0, 1);
    const int minutesPart = rest.empty() ? 0 : std::stoi(rest);
    if (hoursPart > 23 || minutesPart > 59) return std::nullopt;
    // The sign covers the minutes too: "-05:30" gives -(5 * 60 + 30) = -330.
    return minutes(sign * (hoursPart * 60 + minutesPart));
}

}  // namespace

std::optional<Clock::time_point> parse(const std::string& text)
{
    std::smatch match;
    if (std::regex_match(text, match, kEpoch))
        return Clock::time_point(
            duration_cast<Clock::duration>(seconds(std::stoll(match[1].str())) + fraction(match[2])));
    if (!std::regex_match(text, match, kIso)) return std::nullopt;
    const year_month_day date{year(number(match[1])), month(static_cast<unsigned>(number(match[2]))),
                              day(static_cast<unsigned>(number(match[3])))};
    const int hour = number(match[4]);
    const int minute = number(match[5]);
    const int second = number(match[6]);
    // Refuses dates such as 30 February here, because mktime would quietly turn them into a day in
    // March.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const nanoseconds sub = fraction(match[7]);
    if (match[8].matched) {
        const std::optional<minutes> offset = offsetOf(match[8].str());
        if (!offset) return std::nullopt;
        // The offset is east of UTC, so it is subtracted: 22:30+01:00 is 21:30 UTC.
        const auto utc = sys_days(date) + hours(hour) + minutes(minute) + seconds(second) - *offset + sub;
        return time_point_cast<Clock::duration>(utc);
    }
    // Without an offset the time is this machine's local time, daylight saving as it falls then.
    std::tm local{};
    local.tm_year = number(match[1]) - 1900;
    local.tm_mon = number(match[2]) - 1;
    local.tm_mday = number(match[3]);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value makes mktime work out itself whether daylight saving applies at that date.
    local.tm_isdst = -1;
    const std::time_t moment = std::mktime(&local);
    if (moment == static_cast<std::time_t>(-1)) return std::nullopt;
    return Clock::from_time_t(moment) + duration_cast<Clock::duration>(sub);
}

Clock::time_point check(const std::string& text, Clock::time_point now)
{
    const std::optional<Clock::time_point> moment = parse(text);
    const std::string shown = rkCliEscaped(text);
    if (!moment)
        throw rkCliUsageError("--start-at: " + shown +
                              " is not a time (ISO 8601 such as 2026-12-16T22:30:00Z, or seconds since the epoch)");
    // A moment equal to `now` counts as passed.
    if (*moment <= now) throw rkCliUsageError("--start-at: " + shown + " has already passed");
    if (*moment - now > kLongestWait) throw rkCliUsageError("--start-at: " + shown + " is more than 24 hours away");
    return *moment;
}

}  // namespace rkCliStartTime
