/*
 * Checks how the reports of a validation, each a code with a stage, a drive and a space text,
 * become the lines a user reads. Progress fills the lines up to its stage, a failure or a stall
 * puts its message where its stage stands, and an unknown report is refused without a change. The
 * last test covers the functions that turn the same codes into a single failure line.
 */
#include "drives/rkValidationLines.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "drives/rkValidationWorker.h"

using L = rkValidationLines;

TEST(rkValidationLines, ProgressFillsTheLinesStageByStage)
{
    rkValidationLines lines;
    bool succeeded = false;
    // One report of stage 2 also fills the removal lines, showing that earlier stage as completed
    // without a report of its own.
    ASSERT_TRUE(lines.apply(100, 2, "/mnt/v1/", "Available Space=9.000MB, Required Space=1.000MB", succeeded));
    EXPECT_EQ(lines.text[L::header], "Validating selected drives for the test. Please wait...");
    EXPECT_EQ(lines.text[L::removalTitle], "Deleting data from previous tests");
    EXPECT_EQ(lines.text[L::removalDetail], "Processing completed");
    EXPECT_EQ(lines.text[L::spaceTitle], "Checking available storage space (Including 2GB buffer space)...");
    EXPECT_EQ(lines.text[L::spaceDetail], "Processing drive: /mnt/v1/");
    EXPECT_EQ(lines.text[L::info], "Available Space=9.000MB, Required Space=1.000MB");
    EXPECT_EQ(lines.text[L::readDataTitle], "");
    EXPECT_FALSE(succeeded);

    // Stage 4 sets succeeded, which stage 2 left false, and the jump over stage 3 still shows that
    // one as completed.
    ASSERT_TRUE(lines.apply(100, 4, "", "", succeeded));
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(lines.text[L::header], "Validating selected drives for the test.");
    EXPECT_EQ(lines.text[L::readDataTitle], "Creating dummy data for read test") << "done in a write test too";
    EXPECT_EQ(lines.text[L::readDataDetail], "Processing completed");
    EXPECT_EQ(lines.text[L::finish], "Finishing...");
    EXPECT_EQ(lines.text[L::info], "");
}

TEST(rkValidationLines, EachFailureShowsInTheLineOfItsStage)
{
    struct Case {
        int code, stage;
        L::Line line;
        const char* text;
        const char* header;
    };
    // Code 101 shows in the stage's own line for stages 1 to 3. At stage 4, and for 102 at stage
    // 2, the finish line alone carries the message. The header is given per case, as 101 at stages
    // 2 and 3 keeps the words "Please wait...".
    const Case cases[] = {
        {101, 1, L::removalDetail, "Error. Unable to delete old data on drive: /d/",
         "Validating selected drives for the test."},
        {101, 2, L::spaceDetail, "Error. Insufficient storage space on drive: /d/",
         "Validating selected drives for the test. Please wait..."},
        {101, 3, L::readDataDetail, "Error. Unable to create write dummy data on drive: /d/",
         "Validating selected drives for the test. Please wait..."},
        {101, 4, L::finish, "Error. Unable to complete the validation. Please try again.",
         "Validating selected drives for the test."},
        {102, 2, L::finish, "Error. Unable to complete the validation. Please try again.",
         "Validating selected drives for the test."},
    };
    for (const auto& c : cases) {
        rkValidationLines lines;
        // Starts as true, so the check for false below proves that a report cleared it.
        bool succeeded = true;
        // Fills the lines first; otherwise the check for emptied lines below could hold on lines
        // that were never written.
        lines.apply(100, 3, "/d/", "", succeeded);
        ASSERT_TRUE(lines.apply(c.code, c.stage, "/d/", "T", succeeded));
        EXPECT_FALSE(succeeded);
        EXPECT_EQ(lines.text[c.line], c.text) << c.code << "/" << c.stage;
        EXPECT_EQ(lines.text[L::header], c.header) << c.code << "/" << c.stage;
        EXPECT_EQ(lines.text[L::finish], "Error. Unable to complete the validation. Please try again.");
        if (c.code == 102 || c.stage == 4) {
            for (int i = L::removalTitle; i < L::finish; ++i) EXPECT_EQ(lines.text[i], "") << i;
        }
    }
}

// A worker silent on a drive is shown as a failure of the stage it was in: the line that names
// the drive and the step stands where that stage's failure stands, whole, and the finish line and
// the header are the failure's.
TEST(rkValidationLines, AStallShowsInTheLineOfItsStageLikeAFailure)
{
    // Stages 0 and 4 have no detail line of their own: 0 shares the removal line with 1, and 4
    // shares the read-data line with 3.
    const struct {
        int stage;
        L::Line line;
        const char* step;
    } cases[] = {
        {0, L::removalDetail, "taking the drive for the test"},
        {1, L::removalDetail, "deleting data from previous tests"},
        {2, L::spaceDetail, "checking available storage space"},
        {3, L::readDataDetail, "creating dummy data for read test"},
        {4, L::readDataDetail, "finishing"},
    };
    const std::string drive = "/mnt/a drive with a long name that a short line would cut/";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        rkValidationLines failed;
        bool succeeded = true;
        failed.apply(100, std::clamp(c.stage, 1, 3), drive, "T", succeeded);
        // The clamp turns stage 0 into 1 and 4 into 3. A failure at stage 4 would go to the finish
        // line and empty the stage lines, which is not what a stall at stage 4 shows.
        failed.apply(rkValidationWorker::kFailed, std::clamp(c.stage, 1, 3), drive, "", succeeded);
        rkValidationLines stalled;
        stalled.apply(100, std::clamp(c.stage, 1, 3), drive, "T", succeeded);
        stalled.applyStall(c.stage, drive, 5);
        const std::string line =
            "Error. The drive does not answer (" + std::string(c.step) + "; no progress for 5 s): " + drive;
        // Every line is compared, so a stall may differ from the failure in the line of its stage
        // alone.
        for (int l = 0; l < L::count; ++l)
            EXPECT_EQ(stalled.text[l], l == c.line ? line : failed.text[l]) << "line " << l;
        EXPECT_EQ(stalled.text[L::finish], "Error. Unable to complete the validation. Please try again.");
    }
}

TEST(rkValidationLines, UnknownReportsChangeNothing)
{
    rkValidationLines lines;
    bool succeeded = false;
    lines.apply(100, 1, "/d/", "", succeeded);
    const auto before = lines.text;
    // The code and the stage are each tried as the unknown part, with the other one valid.
    EXPECT_FALSE(lines.apply(199, 1, "/x/", "", succeeded));
    EXPECT_FALSE(lines.apply(100, 9, "/x/", "", succeeded));
    EXPECT_EQ(lines.text, before);
}

// A failed validation names the drive, the step and its figures in one line, from the worker's
// own report.
TEST(rkValidationLines, AFailureReportGivesTheStepAndItsFigures)
{
    struct Case {
        int code, stage;
        std::string error;
        std::string reason;
    };
    // Progress gives an empty reason. An error text, where there is one, follows after a colon;
    // 103 leaves the step out, and 104 adds it in parentheses.
    const Case cases[] = {
        {100, 2, "", ""},
        {101, 1, "", "unable to delete old data"},
        {101, 2, "", "insufficient storage space: 2100.000 MB available, 2180.000 MB required"},
        {101, 3, "", "unable to create dummy data for read test"},
        {102, 3, "File too large", "unable to create dummy data for read test: File too large"},
        {102, 2, "", "an unexpected error while checking available storage space"},
        {102, 4, "Out of memory", "an unexpected error while finishing: Out of memory"},
        {103, 1, "", "the drive is in use by another test"},
        {104, 2, "", "the drive changed during the test (checking available storage space)"},
    };
    // Every case gets the same two figures, yet only 101 at stage 2 prints them, with three
    // decimals: 2100.0 becomes 2100.000 MB.
    for (const Case& c : cases)
        EXPECT_EQ(L::failureReason(c.code, c.stage, 2100.0, 2180.0, c.error), c.reason) << c.code << "/" << c.stage;
    EXPECT_EQ(
        L::failedLine("/mnt/video2/", L::failureReason(101, 2, 2100.0, 2180.0)),
        "Error. Unable to complete the validation: /mnt/video2/: insufficient storage space: 2100.000 MB available, "
        "2180.000 MB required");
    // Without a drive name, its part and the colon after it are left out.
    EXPECT_EQ(L::failedLine("", "an unexpected error while finishing"),
              "Error. Unable to complete the validation: an unexpected error while finishing");
    EXPECT_EQ(L::notAnsweringReason(L::step(1), 5),
              "the drive does not answer (deleting data from previous tests; no progress for 5 s)");
}
