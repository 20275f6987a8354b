/*
 * Runs the optional placeholder fill and then the disk health read on a worker thread, turning the
 * service's callbacks into display lines. The worker and the dialog's object share one state
 * block: texts are changed under its mutex and each change is announced with kChanged. The health
 * read begins only if the fill succeeded or was not asked for and no stop is pending. The result
 * is stored before kEnded is sent, so found() is meaningful only after that message.
 */
#include "dialogs/rkValidationFollowUp.h"

#include <utility>

#include "common/rkUtilsFormat.h"
#include "engine/rkTestDataLayout.h"
#include "runs/rkPreRunFill.h"
#include "runs/rkPreRunHealth.h"
#include "runs/rkPreRunReceiver.h"
#include "runs/rkPreRunRules.h"

// Owned jointly by the dialog's object and the running thread, so a thread that outlasts the wait
// in stop() still has valid memory.
struct rkValidationFollowUp::Shared {
    std::vector<rkDriveConfig> drives;
    std::uint32_t minutes = 1;
    rkTestMode mode = rkTestMode::write;
    rkValidationFigures validation;
    rkSmartctlCall smartctl;

    // Guards `lines` and `found` only. The inputs above are filled in before the thread starts,
    // except the stop pointer, which the thread itself sets first.
    mutable std::mutex mutex;
    Lines lines;
    Found found;
};

namespace {

using Shared = rkValidationFollowUp::Shared;

// Turns what the service's steps say into the dialog's lines and sends each change.
class Receiver : public rkPreRunReceiver {
public:
    Receiver(Shared& shared, rkWorkerChannel& channel) : shared_(shared), channel_(channel) {}

    enum class Step { fill, health };
    // Decides where later line, failure and stall texts go: the fill's detail line or the health
    // line. It must be called before the health read, or its texts would overwrite the fill's.
    void begin(Step step) { step_ = step; }

    void line(const std::string& text) override
    {
        // The disks' figures under a drive's health line stay in the report.
        if (step_ == Step::health && text.rfind("  ", 0) == 0) return;
        set([&](rkValidationFollowUp::Lines& lines) {
            (step_ == Step::fill ? lines.fillDetail : lines.health) = text;
        });
    }
    void progress(const rkValidationLines&, const rkValidationLines&) override {}
    void filling(const std::string& drive, std::uint64_t placeholderBytes) override
    {
        const double mb = static_cast<double>(placeholderBytes) / rkTestDataLayout::kBytesPerMB;
        set([&](rkValidationFollowUp::Lines& lines) {
            lines.fillDetail = rkFormat("Processing drive: %s (%.0f MB of placeholders)", drive.c_str(), mb);
        });
    }
    void failure(const rkPreRunFailure& failure) override { show(failure); }
    void stall(const rkPreRunFailure& failure) override { show(failure); }

    // The lock is released before the message is sent, so a dialog that reacts at once by calling
    // lines() does not wait for this thread.
    template <typename Change>
    void set(Change change)
    {
        {
            std::lock_guard lock(shared_.mutex);
            change(shared_.lines);
        }
        channel_.send(rkValidationFollowUp::kChanged);
    }

private:
    void show(const rkPreRunFailure& failure)
    {
        set([&](rkValidationFollowUp::Lines& lines) {
            (step_ == Step::fill ? lines.fillDetail : lines.health) = failure.result;
        });
    }

    Shared& shared_;
    rkWorkerChannel& channel_;
    Step step_ = Step::fill;
};

void runSteps(Shared& shared, rkWorkerChannel& channel)
{
    const rkTestSettings settings{shared.drives, shared.minutes, shared.mode};
    const rkPreRunOptions& options = shared.validation.options;
    Receiver receiver(shared, channel);
    rkValidationFollowUp::Found found;
    // Found starts as failed; without this, a run with a fill percentage of 0 would skip the fill
    // and then the health read too.
    found.outcome = rkPreRunOutcome::succeeded;

    if (options.fillPercent > 0) {
        const std::string title = rkFormat("Filling drives to %u %% with placeholders", options.fillPercent);
        receiver.set([&](rkValidationFollowUp::Lines& lines) { lines.fillTitle = title + "..."; });
        // Local to the fill: it hands the service the validated space figures and is dropped
        // afterwards. The length is passed in minutes and in seconds, so 5 minutes give 300.
        rkRunRecord record(shared.mode, shared.minutes, shared.minutes * 60);
        for (const auto& space : shared.validation.space)
            record.addValidation(space.drive, space.availableMB, space.requiredMB);
        found.outcome = rkPreRun::fillDrives(options, settings, record, receiver, found.percentFull, found.failure);
        if (found.outcome == rkPreRunOutcome::succeeded)
            receiver.set([&](rkValidationFollowUp::Lines& lines) {
                // The title loses its dots once the fill is done: "Filling drives to 80 % with
                // placeholders..." becomes the same text without "...".
                lines.fillTitle = title;
                lines.fillDetail = "Processing completed";
            });
    }
    const bool stopped = options.stop && options.stop->load();
    std::string healthDone;
    if (found.outcome == rkPreRunOutcome::succeeded && !stopped) {
        receiver.begin(Receiver::Step::health);
        receiver.set([&](rkValidationFollowUp::Lines& lines) { lines.health = "Checking disk health..."; });
        std::map<std::string, std::string> problems;
        rkPreRun::readHealth(settings, shared.smartctl, receiver, found.health, problems);
        if (!problems.empty()) {
            // Only the first problem in the map's key order becomes the failure, so with problems
            // on D: and E: the one on D: is reported. The health figures of all drives read stay
            // in `found`.
            const auto& [drive, problem] = *problems.begin();
            found.outcome = rkPreRunOutcome::failed;
            found.failure = rkPreRunFailure::reported(drive, problem);
            receiver.failure(found.failure);
        } else {
            // A drive whose disks say nothing is a note, never a failure.
            std::vector<std::string> unknown;
            for (const auto& [drive, disks] : found.health)
                if (rkDriveHealthReader::summaryOf(disks) == "no health data") unknown.push_back(drive);
            // Shown with the end, in the one report that ends the steps; one line, however many
            // drives say nothing.
            healthDone = "Checking disk health: completed";
            if (unknown.size() == 1) healthDone += " (no health data: " + unknown.front() + ")";
            if (unknown.size() > 1) healthDone += " (no health data on " + std::to_string(unknown.size()) + " drives)";
        }
    }
    // A stop wins over whatever the steps returned, even when it arrives after the last one
    // succeeded.
    if (options.stop && options.stop->load()) found.outcome = rkPreRunOutcome::aborted;
    {
        // The result and the closing health line are stored together before kEnded. No kChanged
        // follows for that line, so the dialog has to read lines() again on kEnded. An empty
        // `healthDone` keeps the text already shown, such as a failure.
        std::lock_guard lock(shared.mutex);
        shared.found = std::move(found);
        if (!healthDone.empty()) shared.lines.health = healthDone;
    }
    channel.send(rkValidationFollowUp::kEnded);
}

}  // namespace

rkValidationFollowUp::rkValidationFollowUp(const rkTestSettings& settings, const rkValidationFigures& validation,
                                           rkSmartctlCall smartctl)
    : shared_(std::make_shared<Shared>())
{
    shared_->drives.assign(settings.drives.begin(), settings.drives.end());
    shared_->minutes = settings.minutes;
    shared_->mode = settings.mode;
    shared_->validation = validation;
    shared_->smartctl = std::move(smartctl);
}

rkValidationFollowUp::~rkValidationFollowUp()
{
    stop();
}

bool rkValidationFollowUp::start(std::shared_ptr<rkWorkerChannel> channel)
{
    // The thread captures the shared pointers and not `this`, which may be gone before a stuck
    // drive lets the thread end.
    return thread_.start([shared = shared_, channel = std::move(channel)](const std::atomic<bool>& stop) {
        // The flag lives as long as the thread, which is as long as the steps look at it.
        shared->validation.options.stop = &stop;
        runSteps(*shared, *channel);
    });
}

void rkValidationFollowUp::stop()
{
    thread_.stop(rkPreRunRules::kInterruptWait);
}

rkValidationFollowUp::Lines rkValidationFollowUp::lines() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->lines;
}

// Returns a copy; before the steps have ended it is a default Found, whose outcome is failed.
rkValidationFollowUp::Found rkValidationFollowUp::found() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->found;
}
