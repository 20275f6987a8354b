/*
 * Checks how cameras, bitrate and days turn into the space a plan needs, the days a drive can hold
 * and the two texts shown for them. A table of plans covers enough space, too little and the exact
 * boundary; the other tests pin the daily byte count and the plan that asks for no days.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "drives/rkRetentionFigures.h"

// Decimal units throughout: kbps of 1000 bits, GB of 10^9 bytes; the reserve is 2048 × 2^20 bytes.
TEST(rkRetentionFigures, PlansGiveTheirCapacityAndTheDaysTheDriveHolds)
{
    // The needed space is cameras × kbps × 1000 / 8 × 86400 × days. For 4 cameras at 2048 kbps
    // that is 88,473,600,000 bytes a day, and 30 days make 2654.208 GB.
    struct Case {
        std::uint32_t cameras, kbps, days;
        std::uint64_t driveBytes;
        double neededGB;
        const char* verdict;
        const char* figures;
    };
    // Held days are cut to one decimal, not rounded: 4000 GB less the reserve lasts 45.187 days
    // and reads 45.1. So a drive one byte short of 10 days reads 9.9 and never 10.0 beside a
    // "short" verdict. That boundary is 10 × 864,000,000 + 2,147,483,648 = 10,787,483,648 bytes.
    const Case cases[] = {
        {4, 2048, 30, 4'000'000'000'000ull, 2654.208, "Retention OK",
         "30 days need 2654.208 GB (2.654 TB); the drive holds 45.1 days (4000.000 GB less the 2048 MB reserve)"},
        {4, 2048, 30, 2'000'000'000'000ull, 2654.208, "Retention short: holds 22.5 of 30 days",
         "30 days need 2654.208 GB (2.654 TB); the drive holds 22.5 days (2000.000 GB less the 2048 MB reserve)"},
        {1, 1024, 1, 200'000'000'000ull, 11.0592, "Retention OK",
         "1 day need 11.059 GB (0.011 TB); the drive holds 17.8 days (200.000 GB less the 2048 MB reserve)"},
        {9999, 102400, 3650, 18'000'000'000'000ull, 40362043392.0, "Retention short: holds 0.0 of 3650 days",
         "3650 days need 40362043392.000 GB (40362043.392 TB); the drive holds 0.0 days (18000.000 GB less the 2048 "
         "MB reserve)"},
        // Exactly the days wanted above the reserve, and one byte less.
        {1, 80, 10, 10'787'483'648ull, 8.64, "Retention OK",
         "10 days need 8.640 GB (0.009 TB); the drive holds 10.0 days (10.787 GB less the 2048 MB reserve)"},
        {1, 80, 10, 10'787'483'647ull, 8.64, "Retention short: holds 9.9 of 10 days",
         "10 days need 8.640 GB (0.009 TB); the drive holds 9.9 days (10.787 GB less the 2048 MB reserve)"},
        // A drive no larger than the reserve holds nothing.
        {2, 32, 7, 1'048'576'000ull, 4.8384, "Retention short: holds 0.0 of 7 days",
         "7 days need 4.838 GB (0.005 TB); the drive holds 0.0 days (1.049 GB less the 2048 MB reserve)"},
    };
    for (const auto& c : cases) {
        const auto figures = rkRetentionFigures::of(c.cameras, c.kbps, c.days, c.driveBytes);
        SCOPED_TRACE(testing::Message() << c.cameras << " x " << c.kbps << " kbps x " << c.days << " days on "
                                        << c.driveBytes << " bytes");
        EXPECT_TRUE(figures.asked());
        EXPECT_EQ(figures.days, c.days);
        EXPECT_DOUBLE_EQ(figures.neededGB, c.neededGB);
        EXPECT_DOUBLE_EQ(figures.driveGB, static_cast<double>(c.driveBytes) / 1e9);
        // The flag and the text must agree, so the expected flag is taken from the verdict.
        EXPECT_EQ(figures.ok, std::string(c.verdict) == "Retention OK");
        EXPECT_EQ(figures.verdict(), c.verdict);
        EXPECT_EQ(figures.figures(), c.figures);
    }
}

TEST(rkRetentionFigures, TheWorkedExampleIsTwoPointSixFiveFourTerabytes)
{
    EXPECT_DOUBLE_EQ(rkRetentionFigures::bytesPerDay(4, 2048), 88'473'600'000.0);
    const auto figures = rkRetentionFigures::of(4, 2048, 30, 3'000'000'000'000ull);
    EXPECT_DOUBLE_EQ(figures.neededGB / 1000.0, 2.654208);
    // The field keeps its full precision, about 33.884 days here; only the texts cut it.
    EXPECT_NEAR(figures.heldDays, (3e12 - 2147483648.0) / 88'473'600'000.0, 1e-12);
}

TEST(rkRetentionFigures, APlanWithoutDaysAsksNothing)
{
    // Zero days leave the held days at 0 as well, although this drive would hold 45 days at that
    // bitrate.
    const auto figures = rkRetentionFigures::of(4, 2048, 0, 4'000'000'000'000ull);
    EXPECT_FALSE(figures.asked());
    EXPECT_EQ(figures.neededGB, 0.0);
    EXPECT_EQ(figures.heldDays, 0.0);
}
