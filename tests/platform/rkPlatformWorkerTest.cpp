/*
 * Checks rkPlatformWorker, which runs a body on its own thread and passes its reports through a
 * channel to a receiver. In these tests the receiver is a recorder, which handles reports on the
 * test's thread while runUntil waits and keeps what its callback returns. The tests cover order
 * and thread of delivery, stopping, giving up on a worker that does not stop, and starting again.
 * A body that may outlive its worker holds its state through shared pointers.
 */
#include "platform/rkPlatformWorker.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "support/rkReportRecorder.h"
#include "support/rkTestFolder.h"

using namespace std::chrono_literals;

namespace {

// A worker whose body the test writes, as the validation and copy workers write theirs.
class TestWorker : public rkPlatformWorker {
public:
    // Gives the tests a way to start any body. Only this copy of the channel pointer is moved on;
    // the recorder can still hand out its channel, which the tests use to close it.
    void start(std::shared_ptr<rkWorkerChannel> channel, Body body)
    {
        startWorker(std::move(channel), std::move(body));
    }
};

}  // namespace

TEST(rkPlatformWorker, ReportsReachTheReceiverInOrderOnItsThreadAndTheWorkerEnds)
{
    const std::thread::id receiver = std::this_thread::get_id();
    std::vector<std::thread::id> handledOn;
    // Runs once for each report, on whatever thread delivers it, which is why the thread id is
    // noted here and not in the worker's body.
    rkReportRecorder<int> recorder([&](int code) {
        handledOn.push_back(std::this_thread::get_id());
        return code;
    });
    TestWorker worker;
    worker.start(recorder.channel(), [](const rkPlatformWorker::Link& link, const std::atomic<bool>&) {
        for (const int code : {100, 101, 102}) link.report(code);
    });
    ASSERT_TRUE(recorder.runUntil([&] { return !worker.isRunning(); }));
    EXPECT_EQ(recorder.records, (std::vector<int>{100, 101, 102}));
    // Three reports, so the receiver's id is expected three times; one report handled on the
    // worker's thread would break the match.
    EXPECT_EQ(handledOn, std::vector<std::thread::id>(3, receiver));
}

TEST(rkPlatformWorker, AStopEndsAWorkerThatWatchesItsFlag)
{
    rkReportRecorder<int> recorder([](int code) { return code; });
    TestWorker worker;
    worker.start(recorder.channel(), [](const rkPlatformWorker::Link& link, const std::atomic<bool>& stop) {
        link.report(1);
        while (!stop.load()) link.pause(1ms);
    });
    ASSERT_TRUE(recorder.runUntil([&] { return !recorder.records.empty(); }));
    EXPECT_TRUE(worker.isRunning());
    // The receiver goes first and the worker after it, so the body must still reach its flag and
    // end while its channel is already closed.
    recorder.channel()->close();
    EXPECT_EQ(worker.stopWorker(), rkPlatformThread::StopResult::ended);
    EXPECT_FALSE(worker.isRunning());
}

// A worker held by a drive is given up; its body keeps what it shares, and its reports to a
// receiver that has gone change nothing.
TEST(rkPlatformWorker, AWorkerThatDoesNotStopIsAbandonedAndReportsToNobody)
{
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto reportedAfterAbandon = std::make_shared<std::atomic<bool>>(false);
    {
        rkReportRecorder<int> recorder([](int code) { return code; });
        TestWorker worker;
        worker.start(recorder.channel(),
                     [release, reportedAfterAbandon](const rkPlatformWorker::Link& link, const std::atomic<bool>&) {
                         while (!release->load()) std::this_thread::sleep_for(1ms);
                         // By now the recorder and the worker object are gone. The call has to
                         // return normally, or the line after it would not run and the test would
                         // wait in vain.
                         link.report(7);
                         reportedAfterAbandon->store(true);
                     });
        recorder.channel()->close();
        // The body does not look at its flag and release is still false, so the 50ms are sure to
        // run out.
        EXPECT_EQ(worker.stopWorker(50ms), rkPlatformThread::StopResult::abandoned);
        EXPECT_FALSE(worker.isRunning());
        EXPECT_EQ(rkPlatformThread::abandonedStillRunning(), 1);
        EXPECT_TRUE(recorder.records.empty());
    }
    // Set outside the block, so the body goes on only after the recorder and the worker have been
    // destroyed.
    release->store(true);
    EXPECT_TRUE(waitUntil([&] { return reportedAfterAbandon->load(); }));
    // Waits for the count shared by the whole process to fall back, so this thread does not show
    // up in another test's count.
    EXPECT_TRUE(waitUntil([] { return rkPlatformThread::abandonedStillRunning() == 0; }));
}

TEST(rkPlatformWorker, ASecondStartEndsTheFirstRunBeforeItBegins)
{
    rkReportRecorder<int> recorder([](int code) { return code; });
    auto firstEnded = std::make_shared<std::atomic<bool>>(false);
    // Starts at -1 for a second body that has not run; 0 means it ran before the first had ended,
    // and 1 that the order was kept.
    auto secondSawFirstEnded = std::make_shared<std::atomic<int>>(-1);
    TestWorker worker;
    worker.start(recorder.channel(), [firstEnded](const rkPlatformWorker::Link&, const std::atomic<bool>& stop) {
        while (!stop.load()) std::this_thread::sleep_for(1ms);
        firstEnded->store(true);
    });
    // The first body loops until its flag is set, so this start has to stop it and wait for it
    // before the new body runs.
    worker.start(recorder.channel(),
                 [firstEnded, secondSawFirstEnded](const rkPlatformWorker::Link&, const std::atomic<bool>&) {
                     secondSawFirstEnded->store(firstEnded->load() ? 1 : 0);
                 });
    // No stop is needed here, as the second body returns by itself after storing what it saw.
    ASSERT_TRUE(waitUntil([&] { return !worker.isRunning(); }));
    EXPECT_EQ(secondSawFirstEnded->load(), 1);
}
