/*
 * Sends reports from a worker thread through a rkWorkerChannel whose poster hands them to the
 * thread that made it. The first test pumps messages while the worker sends; the second leaves the
 * report in the queue until the channel has been closed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "common/rkWorkerChannel.h"
#include "rkWin32TestSupport.h"
#include "support/rkTestFolder.h"
#include "win32/rkWin32Poster.h"

TEST(rkWin32Poster, ReportsRunInOrderOnTheThreadThatMadeThePoster)
{
    std::vector<int> codes;
    std::vector<std::thread::id> threads;
    auto channel = rkWorkerChannel::create(
        [&](int code) {
            codes.push_back(code);
            threads.push_back(std::this_thread::get_id());
        },
        rkWin32Poster());
    std::atomic<bool> sent{false};
    std::thread worker([&] {
        for (int code = 1; code <= 3; ++code) channel->send(code);
        sent = true;
    });
    // Pumping has to come before the join: each send waits for its report to be handled on this
    // thread, so joining first would block both threads.
    EXPECT_TRUE(rkWin32PumpUntil([&] { return sent.load(); }));
    worker.join();
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(threads, std::vector<std::thread::id>(3, std::this_thread::get_id()));
}

// The sender waits on the channel, never on the receiver's thread: closing it releases a sender
// whose report nobody takes, and the report, dispatched later, runs no handler.
TEST(rkWin32Poster, ClosingTheChannelReleasesASenderNobodyServes)
{
    int handled = 0;
    std::atomic<bool> posted{false};
    const rkWorkerChannel::Poster poster = rkWin32Poster();
    auto channel = rkWorkerChannel::create([&](int) { ++handled; },
                                           [&](std::function<void()> task) {
                                               // The flag follows the post, so once it is seen the
                                               // report is already in this thread's queue.
                                               poster(std::move(task));
                                               posted = true;
                                           });
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        channel->send(7);
        returned = true;
    });
    ASSERT_TRUE(waitUntil([&] { return posted.load(); }));
    channel->close();
    worker.join();
    EXPECT_TRUE(returned);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    EXPECT_EQ(handled, 0);
    // Sent from this very thread, which could not serve it: a send that still waited after the
    // close would hang here.
    channel->send(8);
    EXPECT_EQ(handled, 0);
}
