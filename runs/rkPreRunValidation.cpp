/*
 * Runs the drive validation worker and turns its numeric reports into text lines, space figures
 * and one outcome. Reports reach the watch through a channel that posts them to a task queue, and
 * the loop in validate drains that queue on the calling thread. Between reports the loop asks the
 * watch whether the worker has gone silent. A stall, a failure, a success, a stop request or the
 * worker's end breaks the loop, and a stop request outranks the rest in the outcome.
 */
#include "runs/rkPreRunValidation.h"

#include <utility>

#include "common/rkTaskQueue.h"
#include "drives/rkValidationWorker.h"
#include "runs/rkPreRunReceiver.h"
#include "runs/rkPreRunRules.h"
#include "runs/rkRunRecord.h"

rkPreRunValidationWatch::rkPreRunValidationWatch(rkValidationWorker& worker, rkPreRunReceiver& receiver)
    : worker_(worker), receiver_(receiver)
{}

bool rkPreRunValidationWatch::onReport(int code)
{
    if (stalled_) return false;
    // Kept so the receiver can compare the lines before and after this report.
    const rkValidationLines before = lines_;
    // Read once, so that the line and the failure reason name the same stage.
    const int stage = worker_.stage();
    bool finished = false;
    if (!lines_.apply(code, stage, receiver_.shown(worker_.driveName()), worker_.spaceText(), finished)) return false;
    receiver_.progress(before, lines_);
    if (worker_.reportsSpaceCheck())
        receiver_.spaceChecked(worker_.driveName(), worker_.availableMB(), worker_.requiredMB());
    succeeded_ = succeeded_ || finished;
    // Only the first failing report is kept; a later one still changes the lines but leaves
    // failure_ as it was.
    if (code != rkValidationWorker::kProgress && !failed_) {
        failed_ = true;
        failure_ = rkPreRunFailure::reported(
            worker_.driveName(), rkValidationLines::failureReason(code, stage, worker_.availableMB(),
                                                                  worker_.requiredMB(), worker_.errorText()));
        receiver_.failure(failure_);
    }
    return true;
}

bool rkPreRunValidationWatch::checkStall()
{
    // Once the outcome is known or the worker has ended, silence is expected and is no stall.
    if (stalled_ || succeeded_ || failed_ || !worker_.isRunning()) return false;
    if (worker_.sinceProgress() < rkPreRunRules::kStallTimeout) return false;
    // Set before the worker is asked to stop, so that reports it still sends are ignored by
    // onReport.
    stalled_ = true;
    const std::string drive = worker_.activeDrive();
    const int stage = worker_.activeStage();
    failure_ = rkPreRunFailure::notAnswering(drive, rkValidationLines::step(stage));
    lines_.applyStall(stage, receiver_.shown(drive), rkPreRunRules::stallSeconds());
    // Held in the drive, the worker can only be asked to end and left to it.
    worker_.stopWorker(std::chrono::milliseconds(0));
    receiver_.stall(failure_);
    return true;
}

namespace rkPreRun {

namespace {

// Notes each drive's space figures in the record on their way to the receiver.
class RecordingReceiver : public rkPreRunReceiver {
public:
    RecordingReceiver(rkPreRunReceiver& receiver, rkRunRecord& record) : receiver_(receiver), record_(record) {}

    std::string shown(const std::string& name) const override { return receiver_.shown(name); }
    void line(const std::string& text) override { receiver_.line(text); }
    void progress(const rkValidationLines& before, const rkValidationLines& after) override
    {
        receiver_.progress(before, after);
    }
    void spaceChecked(const std::string& drive, double availableMB, double requiredMB) override
    {
        record_.addValidation(drive, availableMB, requiredMB);
        receiver_.spaceChecked(drive, availableMB, requiredMB);
    }
    void failure(const rkPreRunFailure& failure) override { receiver_.failure(failure); }
    void stall(const rkPreRunFailure& failure) override { receiver_.stall(failure); }

private:
    rkPreRunReceiver& receiver_;
    rkRunRecord& record_;
};

}  // namespace

rkPreRunOutcome validate(rkValidationWorker& worker, rkRunRecord& record, rkPreRunReceiver& receiver,
                         rkPreRunFailure& failure)
{
    rkTaskQueue queue;
    RecordingReceiver recording(receiver, record);
    rkPreRunValidationWatch watch(worker, recording);
    // Both callbacks refer to locals of this function, so the channel must be closed before it
    // returns.
    auto channel = rkWorkerChannel::create([&](int code) { watch.onReport(code); },
                                           [&](std::function<void()> task) { queue.post(std::move(task)); });
    worker.start(channel);
    queue.runUntil(
        [&] {
            if (watch.succeeded() || watch.failed() || rkPreRunRules::stopRequested() || !worker.isRunning())
                return true;
            return watch.checkStall();
        },
        std::chrono::steady_clock::time_point::max());
    // Like a dialog that has ended: later reports change nothing.
    channel->close();
    if (watch.failed() || watch.stalled()) failure = watch.failure();
    if (rkPreRunRules::stopRequested()) {
        // After a stall checkStall has already asked the worker to stop, so it is not waited for
        // again.
        if (!watch.stalled()) worker.stopWorker(rkPreRunRules::interruptWaitLeft());
        return rkPreRunOutcome::aborted;
    }
    return watch.succeeded() ? rkPreRunOutcome::succeeded : rkPreRunOutcome::failed;
}

}  // namespace rkPreRun
