#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include "platform/rkPlatformBoundedCall.h"
#include "platform/rkPlatformInterrupt.h"
#include "platform/rkPlatformProgress.h"

using namespace std::chrono_literals;
using Result = rkPlatformBoundedCall::Result;

namespace {

// A call that blocks until the test lets it go, like a stat of a drive that hangs.
struct Gate {
    std::atomic<bool> open{false};
    std::atomic<bool> passed{false};
    void wait()
    {
        while (!open.load()) std::this_thread::sleep_for(1ms);
        passed.store(true);
    }
};

}  // namespace

TEST(rkPlatformBoundedCall, ACallThatReturnsHasRunToItsEnd)
{
    auto value = std::make_shared<int>(0);
    EXPECT_EQ(rkPlatformBoundedCall::run([value] { *value = 42; }, 5000ms), Result::returned);
    EXPECT_EQ(*value, 42);
}

TEST(rkPlatformBoundedCall, ACallThatHangsIsGivenUpAtTheDeadlineAndFinishesOnItsOwnLater)
{
    auto gate = std::make_shared<Gate>();
    EXPECT_EQ(rkPlatformBoundedCall::run([gate] { gate->wait(); }, 50ms), Result::timedOut);
    EXPECT_FALSE(gate->passed.load()) << "the caller did not wait for the call";
    gate->open.store(true);
    while (!gate->passed.load()) std::this_thread::sleep_for(1ms);
}

#if !defined(_WIN32)
// Ctrl-C that comes while it waits ends the wait, however long the deadline; one that came before
// the wait began does not (the test was stopped, its report is still written).
TEST(rkPlatformBoundedCall, OnlyAStopRequestDuringTheWaitEndsIt)
{
    rkPlatformInterrupt::installStopRequests();
    std::raise(SIGINT);
    ASSERT_TRUE(rkPlatformInterrupt::stopRequested());
    EXPECT_EQ(rkPlatformBoundedCall::run([] {}, 0ms), Result::returned);

    auto gate = std::make_shared<Gate>();
    std::thread interrupter([] {
        std::this_thread::sleep_for(100ms);
        std::raise(SIGINT);
    });
    EXPECT_EQ(rkPlatformBoundedCall::run([gate] { gate->wait(); }, 0ms), Result::interrupted);
    interrupter.join();
    gate->open.store(true);
    while (!gate->passed.load()) std::this_thread::sleep_for(1ms);
}
#endif

// Beats reach the heartbeat of the thread they run on, and only that one.
TEST(rkPlatformProgress, BeatsReachOnlyTheHeartbeatOfTheirThread)
{
    rkPlatformProgress watched, other;
    std::atomic<bool> attached{false}, done{false};
    std::thread worker([&] {
        watched.attachToThisThread();
        attached.store(true);
        while (!done.load()) {
            rkPlatformProgress::beat();
            std::this_thread::sleep_for(1ms);
        }
    });
    while (!attached.load()) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(300ms);
    EXPECT_LE(watched.sinceLastBeat(), other.sinceLastBeat()) << "the working thread's heartbeat is the fresher";
    EXPECT_GE(other.sinceLastBeat(), 300ms) << "nothing beat the heartbeat nobody attached";
    done.store(true);
    worker.join();
    rkPlatformProgress::beat();  // no heartbeat on this thread: nothing happens
}

// A call that tells its progress is waited for as long as it moves, far past the stall time in
// all, and given up once it stops moving for that long.
TEST(rkPlatformBoundedCall, ACallThatMovesIsWaitedForAndOneThatStopsIsGivenUp)
{
    struct Case {
        const char* why;
        int steps;  // then it stops moving and waits at the gate
        Result result;
    };
    const Case cases[] = {{"moves to its end", 15, Result::returned}, {"stops after a few steps", 3, Result::timedOut}};
    for (const Case& c : cases) {
        auto steps = std::make_shared<std::atomic<std::uint64_t>>(0);
        auto gate = std::make_shared<Gate>();
        gate->open = c.result == Result::returned;
        const auto start = std::chrono::steady_clock::now();
        const Result result = rkPlatformBoundedCall::run(
            [steps, gate, count = c.steps] {
                for (int i = 0; i < count; ++i) {
                    std::this_thread::sleep_for(100ms);
                    ++*steps;
                }
                gate->wait();
            },
            1000ms, [steps] { return steps->load(); });
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result, c.result) << c.why;
        // Each step comes well within the stall time, so a call that moves is never given up,
        // and one that stops is given up no sooner than the stall time after its last step.
        EXPECT_GE(waited, 100ms * c.steps + (c.result == Result::timedOut ? 1000ms : 0ms)) << c.why;
        gate->open = true;
    }
}

// A call whose steps beat its thread's heartbeat is waited for as long as they beat, and given up
// once they stop for the stall time.
TEST(rkPlatformBoundedCall, ACallThatBeatsIsWaitedForAndOneThatFallsSilentIsGivenUp)
{
    const struct {
        const char* why;
        int beats;  // then it falls silent and waits at the gate
        Result result;
    } cases[] = {{"beats to its end", 15, Result::returned}, {"falls silent after a few beats", 3, Result::timedOut}};
    for (const auto& c : cases) {
        auto gate = std::make_shared<Gate>();
        gate->open = c.result == Result::returned;
        const Result result = rkPlatformBoundedCall::runBeating(
            [gate, count = c.beats] {
                for (int i = 0; i < count; ++i) {
                    std::this_thread::sleep_for(100ms);
                    rkPlatformProgress::beat();
                }
                gate->wait();
            },
            1000ms, [] { return 0ms; });
        EXPECT_EQ(result, c.result) << c.why;
        gate->open = true;
        while (!gate->passed.load()) std::this_thread::sleep_for(1ms);
    }
}

#if !defined(_WIN32)
// Once a stop was asked for, even before the call, the call is given what the interrupt wait has
// left: one that ends within it has returned, one that does not is given up at its end.
TEST(rkPlatformBoundedCall, AStopLeavesABeatingCallTheInterruptWait)
{
    rkPlatformInterrupt::installStopRequests();
    std::raise(SIGINT);
    ASSERT_TRUE(rkPlatformInterrupt::stopRequested());
    auto value = std::make_shared<std::atomic<int>>(0);
    EXPECT_EQ(rkPlatformBoundedCall::runBeating(
                  [value] {
                      std::this_thread::sleep_for(100ms);
                      value->store(42);
                  },
                  60000ms, [] { return 10000ms; }),
              Result::returned);
    EXPECT_EQ(value->load(), 42);

    auto gate = std::make_shared<Gate>();
    EXPECT_EQ(rkPlatformBoundedCall::runBeating([gate] { gate->wait(); }, 60000ms, [] { return 50ms; }),
              Result::interrupted);
    EXPECT_FALSE(gate->passed.load());
    gate->open.store(true);
    while (!gate->passed.load()) std::this_thread::sleep_for(1ms);
}
#endif
