/*
 * Checks how the --start-at time is read, limited and obeyed, from the bare parser up to whole
 * runs. The first tests call rkCliStartTime directly with a fixed moment, so their results don't
 * depend on the clock. The later ones pass full command lines, with starts computed from the real
 * clock where they must lie ahead. epochText links the two halves by turning a moment into the
 * seconds form that the parser test proves is accepted. Ctrl-C during the wait needs a separate
 * process to signal, so that test is built only where POSIX signals exist.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/rkCliStartTime.h"
#include "cli/rkCliUsageError.h"
#include "rkCliInProcess.h"
#include "support/rkTestFolder.h"
#include "support/rkTestProcess.h"

#if !defined(_WIN32)
#include <signal.h>
#endif

namespace fs = std::filesystem;
using namespace std::chrono;
using Clock = rkCliStartTime::Clock;

namespace {

// 2026-12-16 22:30:00 UTC.
const Clock::time_point kHalfPastTen = sys_days{year(2026) / December / 16} + hours(22) + minutes(30);

// Drops any fraction of a second, so for present-day times the text names a moment up to one
// second before the one passed in.
std::string epochText(Clock::time_point moment)
{
    return std::to_string(duration_cast<seconds>(moment.time_since_epoch()).count());
}

}  // namespace

TEST(rkCliStartTime, ReadsIsoTimesWithTheirOffsetAndSecondsSinceTheEpoch)
{
    // An offset is subtracted to reach UTC: 17:00 at -05:30 is 22:30, and 01:30 on the 17th at +03
    // is 22:30 on the 16th.
    const struct {
        const char* text;
        Clock::time_point moment;
    } cases[] = {
        {"1797460200", kHalfPastTen},
        {"1797460200.25", kHalfPastTen + milliseconds(250)},
        {"2026-12-16T22:30:00Z", kHalfPastTen},
        {"2026-12-16T23:30:00+01:00", kHalfPastTen},
        {"2026-12-16T23:30+0100", kHalfPastTen},
        {"2026-12-17T01:30:00+03", kHalfPastTen},
        {"2026-12-16T17:00:00-05:30", kHalfPastTen},
        {"2026-12-16 22:30:00.5Z", kHalfPastTen + milliseconds(500)},
        {"2026-12-16T22:30:00,125Z", kHalfPastTen + milliseconds(125)},
        {"2024-02-29T00:00:00Z", sys_days{year(2024) / February / 29}},
    };
    // Ties the calendar constant to the literal in the first row, so a slip in either shows up
    // here rather than as a parser failure.
    ASSERT_EQ(epochText(kHalfPastTen), "1797460200");
    for (const auto& c : cases) {
        const std::optional<Clock::time_point> moment = rkCliStartTime::parse(c.text);
        ASSERT_TRUE(moment.has_value()) << c.text;
        EXPECT_EQ(*moment, c.moment) << c.text;
    }
    // Without an offset, this machine's local time: whatever its zone, within a day's offsets.
    const std::optional<Clock::time_point> local = rkCliStartTime::parse("2026-12-16T22:30:00");
    ASSERT_TRUE(local.has_value());
    // Local zones run from UTC-12 to UTC+14, so 14 hours bounds the difference in both directions.
    EXPECT_LE(abs(*local - kHalfPastTen), hours(14));
}

TEST(rkCliStartTime, TextsThatNameNoMomentAreRefused)
{
    // Several of these are near misses of accepted texts: 2025 has no 29 February though 2024
    // does, and a fraction of ten digits is refused.
    for (const char* text :
         {"", "tomorrow", "-5", "1797460200.", " 1797460200", "0x6b2", "2026-12-16", "2026-12-16T22Z",
          "2026-02-30T10:00:00Z", "2025-02-29T10:00:00Z", "2026-13-01T10:00:00Z", "2026-12-16T24:00:00Z",
          "2026-12-16T22:60:00Z", "2026-12-16T22:30:60Z", "2026-12-16T22:30:00+25:00", "2026-12-16T22:30:00+01:75",
          "2026-12-16T22:30:00Zjunk", "2026-12-16T22:30:00.1234567890Z"})
        EXPECT_FALSE(rkCliStartTime::parse(text).has_value()) << text;
}

TEST(rkCliStartTime, AStartMustLieAheadAndWithinADay)
{
    const Clock::time_point now = kHalfPastTen;
    // The window excludes now itself and includes exactly 24 hours; the refused rows below sit one
    // second outside each end.
    EXPECT_EQ(rkCliStartTime::check("2026-12-16T22:30:01Z", now), now + seconds(1));
    EXPECT_EQ(rkCliStartTime::check("2026-12-17T22:30:00Z", now), now + hours(24));
    const struct {
        const char* text;
        const char* message;
    } refused[] = {
        {"2026-12-16T22:30:00Z", "--start-at: 2026-12-16T22:30:00Z has already passed"},
        {"2026-12-16T22:29:59Z", "--start-at: 2026-12-16T22:29:59Z has already passed"},
        {"2026-12-17T22:30:01Z", "--start-at: 2026-12-17T22:30:01Z is more than 24 hours away"},
        {"soon\x1b[2J", "--start-at: soon\\x1b[2J is not a time"},
    };
    for (const auto& c : refused) {
        try {
            rkCliStartTime::check(c.text, now);
            ADD_FAILURE() << c.text << " was taken";
        } catch (const rkCliUsageError& error) {
            // rfind from position 0 matches only at the beginning, so the message must start with
            // this text but may go on after it. The escape byte has to appear as the four
            // printable characters \x1b.
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
}

TEST(rkCliStartAt, BadStartsAreOneLineAndExitTwo)
{
    rkTestFolder drive;
    rkTestFolder reports;
    const std::string d = drive.root();
    const std::string dayAfter = epochText(Clock::now() + hours(48));
    const std::vector<rkCliUsageCase> cases = {
        {{"throughput", "--drive", d, "--start-at", "2020-01-01T00:00:00Z"}, "has already passed"},
        {{"record", "--drive", d, "--start-at", dayAfter}, "--start-at: " + dayAfter + " is more than 24 hours away"},
        {{"throughput", "--drive", d, "--start-at", "next monday"}, "--start-at: next monday is not a time"},
        {{"record", "--drive", d, "--start-at"}, "--start-at"},
    };
    expectUsageErrors(cases, {drive.path(), reports.path()});
}

// Both timed tests validate at once and begin their timed phase at the start, not before: a run of
// one second that ignored it would have ended seconds before it.
TEST(rkCliStartAt, TheTimedPhaseBeginsAtTheStart)
{
    for (const char* command : {"throughput", "record"}) {
        rkTestFolder drive;
        // The start must still lie ahead when the arguments are checked; after truncation, just
        // over four seconds are left in the worst case.
        const Clock::time_point start = Clock::now() + seconds(5);
        const rkCliResult result = runCli({command, "--drive", drive.root() + ",cameras=1,bitrate=32", "--seconds", "1",
                                           "--start-at", epochText(start)});
        const Clock::time_point ended = Clock::now();
        ASSERT_EQ(result.exitCode, 0) << command << result.out << result.err;
        const std::size_t waiting = result.out.find("Waiting for the start at " + epochText(start) + " (in ");
        const std::size_t timed = result.out.find("Processing...");
        ASSERT_NE(waiting, std::string::npos) << result.out;
        EXPECT_LT(result.out.find("Checking available storage space"), waiting) << result.out;
        EXPECT_LT(waiting, timed) << result.out;
        // Compares with the truncated start, which is what the tool was given: for a start at 5.7
        // s it receives 5, so a correct run may end from 6 s on, before 6.7.
        EXPECT_GE(ended, floor<seconds>(start) + seconds(1)) << command;
    }
}

#if !defined(_WIN32)  // signals
TEST(rkCliStartAt, CtrlCWhileWaitingEndsTheRunBeforeItsTimedPhase)
{
    rkTestFolder drive;
    // Ten minutes is inside the 24-hour limit yet far longer than the test needs, so the signal
    // arrives during the wait.
    rkTestProcess process({KORVEL_STT_BINARY, "throughput", "--drive", drive.root() + ",bitrate=32", "--seconds", "1",
                           "--start-at", epochText(Clock::now() + minutes(10))});
    ASSERT_TRUE(process.waitForOutput("Waiting for the start at ")) << process.out() << process.err();
    process.signal(SIGINT);
    // 130 is the shell convention of 128 plus the signal number, 2 for SIGINT.
    EXPECT_EQ(process.wait(), 130) << process.out() << process.err();
    EXPECT_NE(process.out().find("Processing Aborted"), std::string::npos) << process.out();
    EXPECT_EQ(process.out().find("Processing...\n"), std::string::npos) << process.out();
}
#endif
