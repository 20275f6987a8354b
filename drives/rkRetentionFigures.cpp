/*
 * Turns cameras and bitrate into bytes a day, from which of() derives the space needed and the
 * days held. verdict() and figures() format the stored results and take the days held from
 * shownHeldDays(), so their texts agree.
 */
#include "drives/rkRetentionFigures.h"

#include <cmath>

#include "common/rkUtilsFormat.h"
#include "engine/rkStreamReserve.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kBytesPerGB = 1e9;
constexpr double kBytesPerMB = 1048576.0;

}  // namespace

double rkRetentionFigures::bytesPerDay(std::uint32_t cameras, std::uint32_t bitrateKbps)
{
    // Widening before multiplying avoids 32-bit overflow. One camera at 2048 kbps gives 2048 ×
    // 1000 × 86400 / 8 = 22,118,400,000 bytes a day.
    return static_cast<double>(cameras) * static_cast<double>(bitrateKbps) * 1000.0 * kSecondsPerDay / 8.0;
}

rkRetentionFigures rkRetentionFigures::of(std::uint32_t cameras, std::uint32_t bitrateKbps, std::uint32_t days,
                                          std::uint64_t driveBytes)
{
    rkRetentionFigures figures;
    if (days == 0) return figures;
    figures.days = days;
    const double perDay = bytesPerDay(cameras, bitrateKbps);
    figures.neededGB = perDay * static_cast<double>(days) / kBytesPerGB;
    figures.driveGB = static_cast<double>(driveBytes) / kBytesPerGB;
    const double usable = static_cast<double>(driveBytes) - rkStreamReserve::kMB * kBytesPerMB;
    // A drive no larger than the reserve, or a plan that writes nothing, holds 0 days instead of a
    // negative count or a division by zero.
    figures.heldDays = usable > 0.0 && perDay > 0.0 ? usable / perDay : 0.0;
    // Judged on the uncut value: 29.96 days against 30 is short, and shows as 29.9.
    figures.ok = figures.heldDays >= static_cast<double>(days);
    return figures;
}

double rkRetentionFigures::shownHeldDays() const
{
    // The small allowance keeps a quotient that lands a hair under a whole tenth on that tenth.
    return std::floor(heldDays * 10.0 + 1e-9) / 10.0;
}

std::string rkRetentionFigures::verdict() const
{
    if (ok) return "Retention OK";
    return rkFormat("Retention short: holds %.1f of %u %s", shownHeldDays(), days, days == 1 ? "day" : "days");
}

std::string rkRetentionFigures::figures() const
{
    return rkFormat("%u %s need %.3f GB (%.3f TB); the drive holds %.1f days (%.3f GB less the %.0f MB reserve)", days,
                    days == 1 ? "day" : "days", neededGB, neededGB / 1000.0, shownHeldDays(), driveGB,
                    rkStreamReserve::kMB);
}
