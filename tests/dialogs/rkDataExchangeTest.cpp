/*
 * Checks how a dialog's edit field is turned into a number and back, using a view that records its
 * prompts and focus instead of showing them. A failed read asks one warning question and puts the
 * focus on the field; a good one does neither.
 */
#include <gtest/gtest.h>

#include "dialogs/rkDataExchange.h"
#include "rkRecordingView.h"

namespace {

constexpr int kEdit = 1015;

}  // namespace

TEST(rkDataExchange, ReadsTheLeadingUnsignedNumberAndPromptsOnTheFirstFailure)
{
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t value;
        const char* prompt;
    };
    // 4294967296 is one more than 32 bits can hold, so it counts as no number at all, while
    // 4294967295 still fits and fails on the range instead.
    const Case cases[] = {
        {"128", true, 128, nullptr},
        {" 42abc", true, 42, nullptr},
        {"0032", true, 32, nullptr},
        {"", false, 7, "Enter a positive integer."},
        {"-5", false, 7, "Enter a positive integer."},
        {"99999999999", false, 7, "Enter a positive integer."},
        {"4294967296", false, 7, "Enter a positive integer."},
        // A number out of range is stored before its range is checked.
        {"0", false, 0, "Enter an integer between 1 and 65000."},
        {"65001", false, 65001, "Enter an integer between 1 and 65000."},
        {"4294967295", false, 4294967295u, "Enter an integer between 1 and 65000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new view for each case keeps one case's prompt and focus out of the next.
        rkRecordingView view;
        view.setText(kEdit, c.text);
        // The 7 is a marker: it is still there afterwards when the text gave no number to store.
        std::uint32_t value = 7;
        EXPECT_EQ(rkDataExchange::get(view, kEdit, value, 1, 65000), c.ok);
        EXPECT_EQ(value, c.value);
        if (c.prompt) {
            ASSERT_EQ(view.asked.size(), 1u);
            EXPECT_EQ(view.asked[0].text, c.prompt);
            EXPECT_EQ(view.asked[0].caption, "Korvel Storage Throughput Test");
            EXPECT_EQ(view.asked[0].icon, rkQuestionIcon::warning);
            EXPECT_EQ(view.asked[0].buttons, rkQuestionButtons::ok);
            EXPECT_EQ(view.focused, kEdit);
        } else {
            EXPECT_TRUE(view.asked.empty());
            EXPECT_FALSE(view.focused.has_value());
        }
    }
}

TEST(rkDataExchange, PutWritesTheDecimalNumber)
{
    rkRecordingView view;
    rkDataExchange::put(view, kEdit, 65000);
    EXPECT_EQ(view.text(kEdit), "65000");
}
