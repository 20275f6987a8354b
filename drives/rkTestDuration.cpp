/*
 * One table of lengths supplies the list offered, the check of a given number of minutes and the
 * sentence naming them, so the three cannot disagree.
 */
#include "drives/rkTestDuration.h"

#include <array>

namespace {

constexpr std::array<rkTestDuration, 6> kDurations{{
    {1, "1 Minute"},
    {2, "2 Minutes"},
    {5, "5 Minutes"},
    {10, "10 Minutes"},
    {30, "30 Minutes"},
    {60, "1 Hour"},
}};

}  // namespace

std::span<const rkTestDuration> rkTestDuration::all()
{
    return kDurations;
}

bool rkTestDuration::allowed(std::uint32_t minutes)
{
    for (const rkTestDuration& duration : kDurations)
        if (duration.minutes == minutes) return true;
    return false;
}

std::string rkTestDuration::minutesList()
{
    std::string list;
    for (std::size_t i = 0; i < kDurations.size(); ++i) {
        // The last entry is preceded by " or ", the ones between by a comma.
        if (i > 0) list += i + 1 == kDurations.size() ? " or " : ", ";
        list += std::to_string(kDurations[i].minutes);
    }
    return list;
}
