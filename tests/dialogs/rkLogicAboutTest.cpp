/*
 * Checks the texts of the about dialog and how it closes, by driving its logic over a recording
 * view: attach, onInit(), read the texts, then send a command.
 */
#include <gtest/gtest.h>

#include <regex>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkLogicAbout.h"
#include "rkRecordingView.h"

TEST(rkLogicAbout, ShowsTheVersionAndTheMakerAndClosesOnOkOrEsc)
{
    struct Case {
        int command;
        rkDialogResult result;
    };
    // Each command gets its own view and logic, because it closes the dialog and closed must then
    // hold exactly one result.
    for (const Case& c : {Case{rkIds::kOk, rkDialogResult::ok}, Case{rkIds::kCancel, rkDialogResult::cancel}}) {
        rkRecordingView view;
        rkLogicAbout logic(view);
        view.attach(logic);
        logic.onInit();
        const std::string version = view.text(rkIds::about::kVersion);
        // Pins the form, a V and four numbers; the comparison after it pins the numbers to the
        // build's own.
        EXPECT_TRUE(std::regex_match(version, std::regex(R"(V\d+\.\d+\.\d+\.\d+)"))) << version;
        EXPECT_EQ(version, "V" + std::to_string(KORVEL_VERSION_MAJOR) + "." + std::to_string(KORVEL_VERSION_MINOR) +
                               "." + std::to_string(KORVEL_VERSION_PATCH) + "." + std::to_string(KORVEL_VERSION_TWEAK));
        EXPECT_EQ(view.text(rkIds::about::kAttribution), "Powered By: https://korvel.example");
        EXPECT_TRUE(view.isOpen());
        logic.onCommand(c.command);
        EXPECT_EQ(view.closed, std::vector<rkDialogResult>{c.result});
        EXPECT_TRUE(view.asked.empty());
    }
}

// A program with a version resource shows that version instead of the build's.
TEST(rkLogicAbout, ShowsTheVersionItIsGiven)
{
    rkRecordingView view;
    // Given without the V, which the logic puts in front itself.
    rkLogicAbout logic(view, "7.6.5.4");
    view.attach(logic);
    logic.onInit();
    EXPECT_EQ(view.text(rkIds::about::kVersion), "V7.6.5.4");
}
