/*
 * Calls the wait for a planned start directly, with start times set relative to the current clock,
 * and checks the outcome, the failure text and what the receiver was told. A start in the past
 * fails at once, a start ahead is announced and waited for, and without a start time the wait
 * succeeds silently.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "rkPreRunRecorder.h"
#include "runs/rkPreRunStart.h"

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// The wait begins after validation; a start that has passed by then starts nothing.
TEST(rkPreRunStart, DrivesReadyAfterTheStartFailWithoutATimedPhase)
{
    rkPreRunOptions options;
    options.startAt = Clock::now() - 1s;
    options.startAtText = "1797460200";
    rkPreRunRecorder receiver;
    rkPreRunFailure failure;
    EXPECT_EQ(rkPreRun::waitForStart(options, receiver, failure), rkPreRunOutcome::failed);
    EXPECT_EQ(failure.result,
              "Error. The drives were ready only after the start time <1797460200>: the timed phase did not start");
    EXPECT_EQ(receiver.events, std::vector<std::string>{"failure: " + failure.result}) << "no wait was announced";
    EXPECT_EQ(failure.outcomeOf(rkPreRunOutcome::failed), rkRunOutcome::failedToStart(failure.result));

    // The start text stays set; without a time it has no effect.
    options.startAt.reset();
    rkPreRunRecorder none;
    rkPreRunFailure nothing;
    EXPECT_EQ(rkPreRun::waitForStart(options, none, nothing), rkPreRunOutcome::succeeded);
    EXPECT_TRUE(nothing.result.empty());
    EXPECT_TRUE(none.events.empty());
}

TEST(rkPreRunStart, AStartAheadIsAnnouncedAndWaitedFor)
{
    rkPreRunOptions options;
    // A little under 1.9 s remain when the wait reads the clock, and the announcement still says 2
    // s, so a few milliseconds of delay do not change the text.
    options.startAt = Clock::now() + 1900ms;
    options.startAtText = "soon";
    rkPreRunRecorder receiver;
    rkPreRunFailure failure;
    EXPECT_EQ(rkPreRun::waitForStart(options, receiver, failure), rkPreRunOutcome::succeeded);
    EXPECT_GE(Clock::now(), *options.startAt);
    EXPECT_EQ(receiver.events, std::vector<std::string>{"Waiting for the start at <soon> (in 2 s)..."});
}
