/*
 * Checks that the words for each test mode lead back to that mode, through two separate sets:
 * short keys and longer choices. One table of cases drives the round trips and then, in its own
 * order, the full lists.
 */
#include "drives/rkTestModeNames.h"

#include <gtest/gtest.h>

TEST(rkTestModeNames, EachModeIsReadBackFromEveryWordItIsWrittenAs)
{
    const struct {
        rkTestMode mode;
        const char* key;
        const char* name;
        const char* choice;
    } cases[] = {
        {rkTestMode::write, "write", "Write", "Data Write Test"},
        {rkTestMode::read, "read", "Read", "Data Read Test"},
        {rkTestMode::writeAndRead, "both", "Write and read", "Data Write and Read Test"},
    };
    std::vector<std::string> keys, choices;
    for (const auto& c : cases) {
        EXPECT_STREQ(rkTestModeNames::key(c.mode), c.key);
        EXPECT_EQ(rkTestModeNames::fromKey(c.key), c.mode) << c.key;
        EXPECT_STREQ(rkTestModeNames::name(c.mode), c.name);
        keys.push_back(c.key);
        EXPECT_EQ(rkTestModeNames::fromChoice(c.choice), c.mode) << c.choice;
        choices.push_back(c.choice);
    }
    // The lists gathered from the table must match in order too, so a new mode needs its row at
    // the matching place.
    EXPECT_EQ(rkTestModeNames::keys(), keys);
    EXPECT_EQ(rkTestModeNames::choices(), choices) << "the window offers every mode, in mode order";
}

TEST(rkTestModeNames, WordsOfNoModeAreNoMode)
{
    // Matching is exact: case and a trailing space count, and a choice is no key.
    for (const char* word : {"", "Write", "WRITE", "write ", "record", "Data Write Test"})
        EXPECT_FALSE(rkTestModeNames::fromKey(word).has_value()) << '"' << word << '"';
    for (const char* word :
         {"", "write", "Data Write test", "Write and read", "both", rkTestModeNames::kRecordingCheckChoice})
        EXPECT_FALSE(rkTestModeNames::fromChoice(word).has_value()) << '"' << word << '"';
}
