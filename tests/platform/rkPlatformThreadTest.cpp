/*
 * Follows rkPlatformThread through its ways to end: by its stop flag, by itself, by being
 * abandoned after a time limit, and by release. A body receives the flag by reference and has to
 * look at it on its own. State used by a body is held through shared pointers that the body
 * captures, because an abandoned or released body outlives the thread object and the scope that
 * started it.
 */
#include "platform/rkPlatformThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "support/rkTestFolder.h"

using namespace std::chrono_literals;

TEST(rkPlatformThread, StopOfAnIdleThreadReturnsAtOnce)
{
    rkPlatformThread thread;
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.stop(), rkPlatformThread::StopResult::idle);
}

TEST(rkPlatformThread, ABodyThatHonoursTheFlagEndsOnStop)
{
    rkPlatformThread thread;
    auto passes = std::make_shared<std::atomic<int>>(0);
    ASSERT_TRUE(thread.start([passes](const std::atomic<bool>& stop) {
        while (!stop.load()) {
            passes->fetch_add(1);
            std::this_thread::sleep_for(1ms);
        }
    }));
    // Makes sure the loop is really turning before the stop; a stop straight after start could
    // also be met by a body that never made a pass.
    ASSERT_TRUE(waitUntil([&] { return passes->load() > 3; }));
    EXPECT_TRUE(thread.isRunning());
    EXPECT_EQ(thread.stop(), rkPlatformThread::StopResult::ended);
    EXPECT_FALSE(thread.isRunning());
}

TEST(rkPlatformThread, AThreadThatEndsByItselfReadsIdle)
{
    rkPlatformThread thread;
    ASSERT_TRUE(thread.start([](const std::atomic<bool>&) {}));
    ASSERT_TRUE(waitUntil([&] { return !thread.isRunning(); }));
    // Unlike a thread never started, which answers idle, one that finished by itself still has a
    // run to collect and answers ended.
    EXPECT_EQ(thread.stop(), rkPlatformThread::StopResult::ended);
}

TEST(rkPlatformThread, AThreadThatIgnoresTheFlagIsAbandonedAndKeepsItsOwnState)
{
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto touchedAfterAbandon = std::make_shared<std::atomic<bool>>(false);
    {
        rkPlatformThread thread;
        ASSERT_TRUE(thread.start([release, touchedAfterAbandon](const std::atomic<bool>& stop) {
            while (!release->load()) std::this_thread::sleep_for(1ms);
            // Runs after the owner gave up on the thread; the flag must still be alive.
            touchedAfterAbandon->store(stop.load());
        }));
        EXPECT_EQ(thread.stop(50ms), rkPlatformThread::StopResult::abandoned);
        // The body is in fact still looping here. Not running means only that this object no
        // longer owns it; the static count is what still knows of it.
        EXPECT_FALSE(thread.isRunning());
        EXPECT_EQ(rkPlatformThread::abandonedStillRunning(), 1);
    }
    // Let go only after the thread object is destroyed, so the body reads its flag when no owner
    // is left. The wait below succeeds only if that flag reads true, which also shows that stop
    // had set it before giving up.
    release->store(true);
    EXPECT_TRUE(waitUntil([&] { return touchedAfterAbandon->load(); }));
    // The count is shared by the whole process and a later test expects zero, so this thread must
    // be gone before the test ends.
    EXPECT_TRUE(waitUntil([] { return rkPlatformThread::abandonedStillRunning() == 0; }));
}

TEST(rkPlatformThread, AReleasedThreadEndsByItselfUnwatched)
{
    auto gate = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    auto stopSeen = std::make_shared<std::atomic<bool>>(false);
    {
        rkPlatformThread thread;
        ASSERT_TRUE(thread.start([gate, ended, stopSeen](const std::atomic<bool>& stop) {
            while (!gate->load()) std::this_thread::sleep_for(1ms);
            stopSeen->store(stop.load());
            ended->store(true);
        }));
        // Returns while the body still waits for the gate: a release that waited would never return.
        thread.release();
        EXPECT_FALSE(thread.isRunning());
        // After a release there is nothing left to collect, so the answer is idle and not ended.
        EXPECT_EQ(thread.stop(), rkPlatformThread::StopResult::idle);
    }
    // Cannot race: the gate is still shut, so the body cannot have come this far.
    EXPECT_FALSE(ended->load());
    gate->store(true);
    EXPECT_TRUE(waitUntil([&] { return ended->load(); }));
    EXPECT_FALSE(stopSeen->load()) << "nobody asked it to stop";
    EXPECT_EQ(rkPlatformThread::abandonedStillRunning(), 0);
}

TEST(rkPlatformThread, StartStopsTheEarlierThreadFirst)
{
    rkPlatformThread thread;
    auto running = std::make_shared<std::atomic<int>>(0);
    auto mostAtOnce = std::make_shared<std::atomic<int>>(0);
    auto body = [running, mostAtOnce](const std::atomic<bool>& stop) {
        // fetch_add returns the value from before, so the first body gets 0 + 1 = 1. A second body
        // overlapping it would get 2 and raise the highest count.
        const int now = running->fetch_add(1) + 1;
        if (now > mostAtOnce->load()) mostAtOnce->store(now);
        while (!stop.load()) std::this_thread::sleep_for(1ms);
        running->fetch_sub(1);
    };
    ASSERT_TRUE(thread.start(body));
    ASSERT_TRUE(waitUntil([&] { return running->load() == 1; }));
    ASSERT_TRUE(thread.start(body));
    ASSERT_TRUE(waitUntil([&] { return running->load() == 1 && thread.isRunning(); }));
    thread.stop();
    // Read without waiting, because stop returns only once the body has ended and taken itself off
    // the count.
    EXPECT_EQ(running->load(), 0);
    EXPECT_EQ(mostAtOnce->load(), 1);
}
