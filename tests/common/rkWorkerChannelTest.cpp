/*
 * Exercises a channel through which a worker thread hands a code to a receiver on another thread
 * and waits until it is handled. send() posts a task through the function given to create(), and
 * the handler runs when the receiver's thread runs its queue. Closing the channel releases a
 * waiting sender and turns reports still queued into no-ops.
 */
#include "common/rkWorkerChannel.h"

#include <gtest/gtest.h>

#include <thread>

#include "common/rkTaskQueue.h"
#include "support/rkTestFolder.h"

namespace {

// Both lambdas capture this, so a Receiver must stay where it was built. The queue is declared
// before the channel and so outlives it.
struct Receiver {
    rkTaskQueue queue;
    std::vector<int> handled;
    std::thread::id handlerThread;
    std::shared_ptr<rkWorkerChannel> channel = rkWorkerChannel::create(
        [this](int code) {
            handled.push_back(code);
            handlerThread = std::this_thread::get_id();
        },
        [this](std::function<void()> task) { queue.post(std::move(task)); });
};

}  // namespace

TEST(rkWorkerChannel, SendReturnsOnlyOnceTheReceiverHasHandledTheReport)
{
    Receiver receiver;
    std::atomic<bool> returned{false};
    std::thread sender([&] {
        receiver.channel->send(100);
        returned = true;
    });
    // The test's own thread acts as the receiver here; the deadline keeps a lost report from
    // hanging the run.
    ASSERT_TRUE(receiver.queue.runUntil([&] { return !receiver.handled.empty(); },
                                        std::chrono::steady_clock::now() + std::chrono::seconds(60)));
    sender.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(receiver.handled, std::vector<int>{100});
    EXPECT_EQ(receiver.handlerThread, std::this_thread::get_id()) << "handled on the receiver's thread";
}

TEST(rkWorkerChannel, CloseWakesAWaitingSenderAndNoHandlerRunsAfterIt)
{
    Receiver receiver;
    std::thread sender([&] { receiver.channel->send(101); });
    // Nobody runs the queue, so the sender waits until the receiver closes the channel.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    receiver.channel->close();
    sender.join();
    receiver.queue.runFor(std::chrono::milliseconds(20));  // the stale report arrives now
    EXPECT_TRUE(receiver.handled.empty());

    receiver.channel->send(102);  // returns at once
    receiver.queue.runFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(receiver.handled.empty());
}

TEST(rkWorkerChannel, AHandlerMayCloseItsOwnChannel)
{
    rkTaskQueue queue;
    // Declared ahead of create() because the handler captures it by reference and closes it from
    // within.
    std::shared_ptr<rkWorkerChannel> channel;
    int handled = 0;
    channel = rkWorkerChannel::create(
        [&](int) {
            ++handled;
            channel->close();  // a dialog that ends on this report
        },
        [&](std::function<void()> task) { queue.post(std::move(task)); });
    std::thread sender([&] {
        channel->send(100);
        // The first report closes the channel, so this send returns without being handled and the
        // count stays at 1.
        channel->send(100);
    });
    queue.runUntil([&] { return channel->isClosed(); }, std::chrono::steady_clock::now() + std::chrono::seconds(60));
    sender.join();
    queue.runFor(std::chrono::milliseconds(10));
    EXPECT_EQ(handled, 1);
}
