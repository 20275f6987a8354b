#include "runs/rkRunOutcome.h"

#include <gtest/gtest.h>

#include "drives/rkValidationLines.h"
#include "runs/rkPreRunFailure.h"

using Kind = rkRunOutcome::Kind;

// Every text a script or a page reads of a run's end comes from its outcome; a run not ended, like
// a stopped one, reads as "aborted" and never as complete, and the words read back to the same end.
TEST(rkRunOutcome, EachEndHasItsStatusItsWordsAndReadsBack)
{
    const char* const failed = "failed before the timed phase";
    const struct {
        rkRunOutcome outcome;
        const char* field;
        const char* status;
        Kind readBack;
    } cases[] = {
        {rkRunOutcome(), "aborted", "Processing Aborted", Kind::aborted},
        {rkRunOutcome::complete(), "complete", "Processing Complete", Kind::complete},
        {rkRunOutcome::aborted(), "aborted", "Processing Aborted", Kind::aborted},
        {rkRunOutcome::failedValidation("Error. No room"), failed, "Processing Aborted", Kind::failedValidation},
        {rkRunOutcome::failedToStart("Error. Too late"), failed, "Processing Aborted", Kind::failedValidation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_STREQ(c.outcome.field(), c.field);
        EXPECT_STREQ(c.outcome.status(), c.status);
        const auto read = rkRunOutcome::parse(c.outcome.field());
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->kind(), c.readBack);
        EXPECT_EQ(c.outcome.cutShort(), !c.outcome.failed() && c.outcome.kind() != Kind::complete);
    }
    for (const char* other : {"", "Processing Complete", "unfinished", "Complete", "failed"})
        EXPECT_FALSE(rkRunOutcome::parse(other).has_value()) << other;
}

// The steps before the timed phase end a run that goes no further with the reason the last line
// shows: a start time missed is no failed validation, and a stop is no failure at all.
TEST(rkRunOutcome, TheStepsBeforeTheTimedPhaseEndARunWithTheirReason)
{
    rkPreRunFailure late;
    late.result = "Error. The drives were ready only after the start time <08:00>: the timed phase did not start";
    late.late = true;
    const rkPreRunFailure gone = rkPreRunFailure::reported("/mnt/a/", "the drive is gone");
    const rkPreRunFailure silent = rkPreRunFailure::notAnswering("/mnt/a/", "checking the free space");
    const struct {
        const char* name;
        rkPreRunOutcome step;
        rkPreRunFailure failure;
        rkRunOutcome outcome;
    } cases[] = {
        {"succeeded", rkPreRunOutcome::succeeded, {}, rkRunOutcome()},
        {"stopped", rkPreRunOutcome::aborted, {}, rkRunOutcome::aborted()},
        {"stopped after a failure", rkPreRunOutcome::aborted, gone, rkRunOutcome::aborted()},
        {"failed without a line",
         rkPreRunOutcome::failed,
         {},
         rkRunOutcome::failedValidation(rkValidationLines::kFailed)},
        {"failed at a drive", rkPreRunOutcome::failed, gone, rkRunOutcome::failedValidation(gone.result)},
        {"a drive not answering", rkPreRunOutcome::failed, silent, rkRunOutcome::failedValidation(silent.result)},
        {"the start missed", rkPreRunOutcome::failed, late, rkRunOutcome::failedToStart(late.result)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.failure.outcomeOf(c.step), c.outcome);
    }
}
