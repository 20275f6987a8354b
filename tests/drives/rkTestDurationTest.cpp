/*
 * Pins the allowed test lengths, from 1 to 60 minutes, and checks that the table, its text form
 * and the membership check agree on the same six values.
 */
#include "drives/rkTestDuration.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

TEST(rkTestDuration, TheTableHoldsEachLengthWithItsWordsShortestFirst)
{
    std::vector<std::pair<std::uint32_t, std::string>> table;
    for (const rkTestDuration& duration : rkTestDuration::all()) table.emplace_back(duration.minutes, duration.label);
    // Comparing whole vectors also checks order and count, so a swapped, missing or added length
    // fails here.
    EXPECT_EQ(table, (std::vector<std::pair<std::uint32_t, std::string>>{{1, "1 Minute"},
                                                                         {2, "2 Minutes"},
                                                                         {5, "5 Minutes"},
                                                                         {10, "10 Minutes"},
                                                                         {30, "30 Minutes"},
                                                                         {60, "1 Hour"}}));
    EXPECT_EQ(rkTestDuration::minutesList(), "1, 2, 5, 10, 30 or 60");
}

TEST(rkTestDuration, OnlyTheTablesMinutesAreAllowed)
{
    for (const std::uint32_t minutes : {1u, 2u, 5u, 10u, 30u, 60u})
        EXPECT_TRUE(rkTestDuration::allowed(minutes)) << minutes;
    // Probes both ends of the table and its gaps: 3 and 4 lie between 2 and 5, 59 and 61 beside
    // 60.
    for (const std::uint32_t minutes : {0u, 3u, 4u, 6u, 15u, 59u, 61u, 120u})
        EXPECT_FALSE(rkTestDuration::allowed(minutes)) << minutes;
}
