/*
 * Builds run records by hand, with no drive actually timed, and checks what is rendered from them.
 * Each case puts a plan on temporary folders, notes it in a record, and lets the helpers add
 * validation figures, samples and an ending. Only then are the closing lines, JSON and HTML page
 * produced. The parsed JSON is the yardstick for the other two, while literal expectations pin the
 * wording, since three outputs could agree on a wrong text. The second test does the same for runs
 * stopped part-way.
 */
#include "cli/rkCliClosingLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "drives/rkStorageSpace.h"
#include "drives/rkTestMode.h"
#include "drives/rkValidationLines.h"
#include "drives/rkValidationWorker.h"
#include "reports/rkReportHtml.h"
#include "reports/rkReportJson.h"
#include "runs/rkRunRecord.h"
#include "support/rkHtmlPage.h"
#include "support/rkReportAgreement.h"
#include "support/rkTestFolder.h"

namespace {

using Direction = rkThroughputRun::Direction;

// Two drives and an ignored one, in folders of their own.
struct Plan {
    // The folders are members, so they exist before this body asks for their roots. The two tested
    // drives differ in need by a factor of four, which lets one average pass on the first and fail
    // on the second.
    Plan()
    {
        configs[0].applySettings(first.root(), 4, 4096, false);   // needs 2.200 MB/s
        configs[1].applySettings(second.root(), 8, 8192, false);  // needs 8.800 MB/s
        configs[2].applySettings(ignored.root(), 1, 1024, true);
    }
    // Takes the need from the program's own formula, so a row's expected figure and the verdict
    // judged against it cannot drift apart.
    double expected(int drive) const { return rkStorageSpace::expectedThroughputMBps(configs[drive]); }

    rkTestFolder first, second, ignored;
    std::vector<rkDriveConfig> configs = std::vector<rkDriveConfig>(3);
};

// A direction as the run judges it, with its reason from the same place.
Direction judged(double expected, double average, double sustained, const std::string& failure = {})
{
    // The current rate is set a quarter above the average, 948.125 for an average of 758.5, so the
    // figures differ and a mix-up between them would show.
    Direction d;
    d.measured = true;
    d.currentMBps = average * 1.25;
    d.averageMBps = average;
    d.sustainedMBps = sustained;
    // Comes last because the verdict and its reason are worked out from the figures set above. A
    // non-empty failure makes the direction a problem even when its average is high enough.
    rkThroughputRun::judge(d, expected, failure);
    return d;
}

// The drive index counts from 0 and the row number from 1. A write-only test leaves out the read
// direction, which then keeps its default state.
rkThroughputRun::Row rowOf(const Plan& plan, int drive, Direction write, Direction read = {})
{
    rkThroughputRun::Row row;
    row.srNo = drive + 1;
    row.drive = plan.configs[drive].driveNameText();
    row.cameras = plan.configs[drive].cameraCount();
    row.bitrateKbps = plan.configs[drive].bitrateKbps();
    row.expectedMBps = plan.expected(drive);
    row.write = write;
    row.read = read;
    return row;
}

// A timed test of three seconds whose last second is the judged one.
void runOf(rkRunRecord& record, std::vector<rkThroughputRun::Row> judgedRows,
           const std::string& status = "Processing Complete")
{
    for (int second = 1; second < 3; ++second) {
        // Works on a copy, since the judged rows must reach finishRun unchanged. The averages
        // become 1.1 and then 1.2 times the judged ones, so 758.5 is sampled as 834.35 and 910.2;
        // a report that took its figures from an earlier second would not match. The verdicts are
        // copied along and not judged again.
        std::vector<rkThroughputRun::Row> rows = judgedRows;
        for (auto& row : rows)
            for (Direction* d : {&row.write, &row.read}) d->averageMBps *= 1.0 + 0.1 * second;
        record.addSamples(rows);
    }
    // One measured direction that is not ok is enough to change the result of the whole run.
    // Directions that were not measured are passed over, otherwise each write-only test would
    // count as insufficient.
    bool insufficient = false;
    for (const auto& row : judgedRows)
        insufficient = insufficient || (row.write.measured && !row.write.ok) || (row.read.measured && !row.read.ok);
    record.finishRun(judgedRows, status,
                     status == "Processing Complete" ? "100% complete." : "50% complete. (001 seconds remaining)",
                     insufficient ? "Insufficient throughput detected for one or more drives" : "Throughput OK");
}

void validated(rkRunRecord& record, const Plan& plan)
{
    // Gives each drive ample space, 46000 MB against 2180 MB, so validation is never what decides
    // these cases. The ignored drive is recorded too, with nothing required of it.
    for (const auto& config : plan.configs)
        record.addValidation(config.driveNameText(), 46000.0, config.isIgnored() ? 0.0 : 2180.0);
}

}  // namespace

// However a test ended, the page's summary, the JSON and the command line's closing lines tell the
// same verdicts, figures and reasons: one record makes all three.
TEST(rkCliClosingLines, ThePageTheJsonAndTheClosingLinesTellTheSameVerdictsAndReasons)
{
    const std::string noAnswer = "The drive did not respond within 5 seconds of the stop";
    // The expected reasons come from the same function the program uses. The literal closing lines
    // further down pin the resulting text, with 2100.000 MB available and 2180.000 MB required.
    const std::string noSpace = rkValidationLines::failureReason(rkValidationWorker::kFailed,
                                                                 rkValidationWorker::kStageCheckSpace, 2100.0, 2180.0);
    const std::string inUse = rkValidationLines::failureReason(rkValidationWorker::kDriveInUse,
                                                               rkValidationWorker::kStageRemoveOldData, 0.0, 0.0);
    struct Case {
        const char* why;
        rkTestMode mode;
        // Receives a record that already holds the plan and brings it to its end, by a timed run
        // or by a failed validation.
        std::function<void(rkRunRecord&, const Plan&)> end;
        // One entry per row of the page's summary table, in order. A write-and-read run gives two
        // for each tested drive and one for the ignored drive, five here; a write run gives three.
        // When validation fails there is one per drive, whatever the mode.
        std::vector<std::string> results;
        std::vector<std::string> reasons;
        // The closing line before the overall verdict; empty where the drives' verdict lines end the run.
        std::function<std::string(const Plan&)> lastLine;
    };
    const Case cases[] = {
        {"all OK",
         rkTestMode::writeAndRead,
         [](rkRunRecord& record, const Plan& plan) {
             validated(record, plan);
             runOf(record,
                   {rowOf(plan, 0, judged(plan.expected(0), 758.5, 702.25), judged(plan.expected(0), 912.5, 880.0)),
                    rowOf(plan, 1, judged(plan.expected(1), 301.0, 290.0), judged(plan.expected(1), 455.0, 400.0))});
         },
         {"OK", "OK", "OK", "OK", "Ignored"},
         {"", "", "", "", "left out of the test by the plan"},
         nullptr},
        {"one drive short of its need",
         rkTestMode::write,
         [](rkRunRecord& record, const Plan& plan) {
             validated(record, plan);
             // The second drive averages 7.8021 against a need of 8.800, so only it fails, and its
             // reason shows the average rounded to 7.802.
             runOf(record, {rowOf(plan, 0, judged(plan.expected(0), 758.5, 702.25)),
                            rowOf(plan, 1, judged(plan.expected(1), 7.8021, 7.25))});
         },
         {"OK", "Problem", "Ignored"},
         {"", "average 7.802 MB/s below the 8.800 MB/s needed", "left out of the test by the plan"},
         nullptr},
        {"one drive failed for a reason found at the stop",
         rkTestMode::write,
         [noAnswer](rkRunRecord& record, const Plan& plan) {
             validated(record, plan);
             // The second drive's 30.5 is well above its need of 8.800, so the problem can only
             // come from the failure text, which must appear as the reason in place of a
             // comparison of rates.
             runOf(record,
                   {rowOf(plan, 0, judged(plan.expected(0), 758.5, 702.25)),
                    rowOf(plan, 1, judged(plan.expected(1), 30.5, 20.0, noAnswer))},
                   "Processing Aborted");
         },
         {"OK", "Problem", "Ignored"},
         {"", noAnswer, "left out of the test by the plan"},
         nullptr},
        {"validation failed for space",
         rkTestMode::write,
         [noSpace](rkRunRecord& record, const Plan& plan) {
             // The first drive passes its own check, yet its expected result is still "Not
             // measured", because the other drive's failure keeps the timed test from starting.
             record.addValidation(plan.configs[0].driveNameText(), 46000.0, 2180.0);
             record.addValidation(plan.configs[1].driveNameText(), 2100.0, 2180.0);
             record.finishWithoutRun(rkRunOutcome::failedValidation(
                 rkValidationLines::failedLine(plan.configs[1].driveNameText(), noSpace)));
             // The failed line is the finished sentence for the result. The drive and reason are
             // noted separately as well, because the JSON carries them as fields and the overall
             // verdict is built from them.
             record.noteValidationFailure(plan.configs[1].driveNameText(), noSpace);
         },
         {"Not measured", "Not measured", "Ignored"},
         {"validation failed before the timed test", "validation failed: " + noSpace,
          "left out of the test by the plan"},
         [](const Plan& plan) {
             return "Error. Unable to complete the validation: " + plan.second.root() +
                    ": insufficient storage space: 2100.000 MB available, 2180.000 MB required";
         }},
        {"validation failed: a drive in use by another test",
         rkTestMode::writeAndRead,
         [inUse](rkRunRecord& record, const Plan& plan) {
             // No space figures are added here: this failure belongs to the stage that removes old
             // data, and its reason contains no amounts.
             record.finishWithoutRun(
                 rkRunOutcome::failedValidation(rkValidationLines::failedLine(plan.configs[0].driveNameText(), inUse)));
             record.noteValidationFailure(plan.configs[0].driveNameText(), inUse);
         },
         {"Not measured", "Not measured", "Ignored"},
         {"validation failed: " + inUse, "validation failed before the timed test", "left out of the test by the plan"},
         [](const Plan& plan) {
             return "Error. Unable to complete the validation: " + plan.first.root() +
                    ": the drive is in use by another test";
         }},
    };
    for (const Case& c : cases) {
        // Each case gets fresh folders, so the roots differ from case to case. That is why the
        // expected last line is a function of the plan and not a fixed string.
        Plan plan;
        rkRunRecord record(c.mode, 1, 3, {"1.0.0.1", "recorder-7", {2024, 5, 3, 1, 14, 3, 7, 0}});
        record.notePlan(plan.configs);
        c.end(record, plan);

        const nlohmann::json report = nlohmann::json::parse(rkReportJson::text(record));
        const rkHtmlPage page(rkReportHtml::page(record));
        const std::vector<std::string> lines = rkCliClosingLines(record);
        // The helpers return a list of disagreements. Comparing it with an empty list makes a
        // failing test print each one.
        EXPECT_EQ(rkPageDisagreements(page, report), std::vector<std::string>{}) << c.why;
        EXPECT_EQ(rkClosingLineDisagreements(lines, report), std::vector<std::string>{}) << c.why;
        EXPECT_EQ(page.texts("//h:table[@class='summary']//h:td[@class='result']"), c.results) << c.why;
        EXPECT_EQ(page.texts("//h:table[@class='summary']//h:td[@class='reason']"), c.reasons) << c.why;
        // The summary comes first: right under the verdict, before the facts and every drive.
        EXPECT_EQ(page.nodes("//h:header/following-sibling::*[1][self::h:section[@class='summary']]").size(), 1u)
            << c.why;
        EXPECT_EQ(page.nodes("//h:section[@class='summary']/preceding::h:section").size(), 0u) << c.why;
        // Cases given nullptr hold an empty function, which must not be called.
        if (c.lastLine) {
            // Guards the index below: with fewer than two lines the unsigned subtraction would
            // wrap around. As an ASSERT it leaves the whole test, so later cases do not run.
            ASSERT_GE(lines.size(), 2u) << c.why;
            EXPECT_EQ(lines[lines.size() - 2], c.lastLine(plan)) << c.why;
            EXPECT_EQ(report["result"], c.lastLine(plan)) << c.why;
            EXPECT_EQ(page.text("//h:span[@id='result']"), c.lastLine(plan)) << c.why;
            EXPECT_EQ(lines.back(), "Verdict: Failed: Validation failed on " +
                                        report["validationFailure"]["drive"].get<std::string>() + ": " +
                                        report["validationFailure"]["reason"].get<std::string>())
                << c.why;
        }
    }
}

// A timed test stopped part-way keeps its figures so far and their verdicts, and says after them,
// in a line of its own, that it proves nothing; the JSON carries how it ended and the seconds it
// ran, and the page says it under its verdict.
TEST(rkCliClosingLines, AStoppedTestSaysAfterItsVerdictsThatItProvesNothing)
{
    const struct {
        const char* why;
        // Zero is a real value, a stop within the first second, so only a negative number can mean
        // that no stop happened.
        int stoppedAfter;  // negative: run to its end
        const char* outcome;
        unsigned secondsRun;
    } cases[] = {
        {"run to its end", -1, "complete", 3},
        {"stopped after 2 of 3 seconds", 2, "aborted", 2},
        {"stopped in its first second", 0, "aborted", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Plan plan;
        rkRunRecord record(rkTestMode::write, 1, 3, {"1.0.0.1", "recorder-7", {2024, 5, 3, 1, 14, 3, 7, 0}});
        record.notePlan(plan.configs);
        validated(record, plan);
        // The single row passes easily, so the result stays "Throughput OK" and a lesser overall
        // verdict can only come from the stop.
        runOf(record, {rowOf(plan, 0, judged(plan.expected(0), 758.5, 702.25))},
              c.stoppedAfter < 0 ? "Processing Complete" : "Processing Aborted");
        // The samples are the same in all three cases, so the seconds reported for a stopped run
        // must come from this call: 0 is expected in the last case even though rows were added.
        if (c.stoppedAfter >= 0) record.noteStoppedAfter(static_cast<std::uint32_t>(c.stoppedAfter));

        const std::vector<std::string> lines = rkCliClosingLines(record);
        const nlohmann::json report = nlohmann::json::parse(rkReportJson::text(record));
        const rkHtmlPage page(rkReportHtml::page(record));
        EXPECT_EQ(report["outcome"], c.outcome);
        EXPECT_EQ(report["secondsRun"], c.secondsRun);
        EXPECT_EQ(report["result"], "Throughput OK") << "the figures so far keep their verdicts";
        EXPECT_EQ(rkClosingLineDisagreements(lines, report), std::vector<std::string>{});
        const auto verdict = std::find(lines.begin(), lines.end(), "Throughput OK");
        ASSERT_NE(verdict, lines.end());
        const std::string stopped = "Stopped after " + std::to_string(c.secondsRun) + " of 3 seconds: not proven";
        // A complete run must show the notice nowhere, neither among the lines nor on the page,
        // and the checks after this block do not apply to it.
        if (c.stoppedAfter < 0) {
            EXPECT_EQ(std::find(lines.begin(), lines.end(), stopped), lines.end());
            EXPECT_EQ(page.nodes("//h:p[@id='stopped']").size(), 0u);
            continue;
        }
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], stopped);
        EXPECT_EQ(lines.back(), "Verdict: Not proven: " + stopped) << "the figures so far pass, the run does not";
        // Counts whole lines equal to the notice. The verdict line only contains it as its ending
        // and so is not counted.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), stopped), 1);
        EXPECT_EQ(page.text("//h:header/h:p[@id='stopped']"), stopped) << "near the top, under the verdict";
    }
}
