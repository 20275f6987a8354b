/*
 * Runs a validation on a worker thread: lock the configured drives, delete old test data, compare
 * space, write read data. The constructor copies its input into a shared Context, start hands that
 * to the thread, and Run works through it. For each report Run fills the Context's fields first
 * and sends the code after, and the getters read the same fields back. Stage and active slot are
 * atomic for watchers on other threads; the other report fields are plain and rely on being read
 * only while a report is handled. The first failure ends the run.
 */
#include "drives/rkValidationWorker.h"

#include <system_error>

#include "drives/rkStorageSpace.h"
#include "drives/rkTestMode.h"
#include "common/rkUtilsFormat.h"

struct rkValidationWorker::Context {
    std::vector<rkDriveConfig> slots;
    std::uint32_t minutes;
    rkTestMode mode;
    Pauses pauses;
    std::shared_ptr<rkDriveLocks> locks;
    std::atomic<std::int32_t> stage{kStageStart};
    // Index into slots of the drive being worked on; -1 before the first.
    std::atomic<std::int32_t> activeSlot{-1};
    // Written by the worker only between reports, read by the receiver only while handling one.
    std::string driveName;
    // Empty except from a finished space check until the next step clears it; reportsSpaceCheck
    // depends on this.
    std::string spaceText;
    double requiredMB = 0.0;
    double availableMB = 0.0;
    std::string errorText;
};

namespace {

using Context = rkValidationWorker::Context;

class Run {
public:
    Run(Context& context, const rkPlatformWorker::Link& link, const std::atomic<bool>& abort)
        : c_(context), link_(link), abort_(abort)
    {}

    void operator()()
    {
        try {
            report(rkValidationWorker::kStageStart, "", rkValidationWorker::kProgress);
            // A stage that returns false has already sent its failure report, so nothing is added
            // here. The Context then still holds its reference to the locks.
            if (!removeOldData() || !checkSpace() || !createReadData()) return;
            // For a mode without a read test createReadData returns at once, and the last drive's
            // figures would still be here at the finish.
            c_.spaceText.clear();
            // The drives are the test's from here on (its caller's set holds them); a worker left
            // to end by itself holds none.
            c_.locks.reset();
            report(rkValidationWorker::kStageFinish, "", rkValidationWorker::kProgress);
            if (!aborted()) link_.pause(c_.pauses.afterFinish);
        } catch (const std::system_error& error) {
            reportError(error.code().message());
        } catch (...) {
            reportError({});
        }
    }

private:
    bool aborted() const { return abort_.load(std::memory_order_relaxed); }

    // The step and drive the worker was at, so that the error report tells where it happened.
    void reportError(const std::string& text)
    {
        c_.spaceText.clear();
        c_.errorText = text;
        // The slot is used rather than driveName, which still holds the previous report's drive.
        // While the drives are being locked no report has named one and the stage is still 0, yet
        // activeSlot already points at the drive being taken.
        const std::int32_t slot = c_.activeSlot.load();
        const std::string drive = slot < 0 ? std::string() : c_.slots[static_cast<std::size_t>(slot)].driveNameText();
        report(c_.stage.load(), drive, rkValidationWorker::kError);
    }

    void report(std::int32_t stage, const std::string& drive, int code)
    {
        // The fields must be set before the code goes out, because the receiver reads them while
        // handling it.
        c_.stage.store(stage);
        c_.driveName = drive;
        link_.report(code);
    }

    // The drive's root still names the folder that was locked; reports the change when not.
    bool unchanged(const rkDriveConfig& slot, std::int32_t stage)
    {
        if (c_.locks->unchanged(slot.driveNameText())) return true;
        c_.spaceText.clear();
        report(stage, slot.driveNameText(), rkValidationWorker::kDriveChanged);
        return false;
    }

    // Walks the configured slots until the abort flag is seen; false when a step failed (the
    // failure has been reported).
    template <typename Step>
    bool eachConfigured(Step step)
    {
        // An abort ends the loop but returns true like a full pass, since true only means that no
        // step failed. Later stages then visit no slot while the flag stays set.
        for (std::size_t i = 0; i < c_.slots.size() && !aborted(); ++i) {
            if (!c_.slots[i].isConfigured()) continue;
            c_.activeSlot.store(static_cast<std::int32_t>(i));
            // One sign of progress for each slot, so that the time spent on one drive is not added
            // to the next.
            link_.beat();
            if (!step(c_.slots[i])) return false;
        }
        return true;
    }

    bool removeOldData()
    {
        // Every drive is held before any is touched: a drive another test uses loses nothing.
        const bool allHeld = eachConfigured([this](const rkDriveConfig& slot) {
            if (c_.locks->lock(slot.driveNameText())) return true;
            c_.spaceText.clear();
            report(rkValidationWorker::kStageRemoveOldData, slot.driveNameText(), rkValidationWorker::kDriveInUse);
            return false;
        });
        if (!allHeld) return false;
        return eachConfigured([this](const rkDriveConfig& slot) {
            c_.spaceText.clear();
            report(rkValidationWorker::kStageRemoveOldData, slot.driveNameText(), rkValidationWorker::kProgress);
            // Checked right before the deletion, and again for each drive in the later stages,
            // because another drive may have been mounted at the same root since the lock was
            // taken.
            if (!unchanged(slot, rkValidationWorker::kStageRemoveOldData)) return false;
            if (rkStorageSpace::removeTestData(slot) <= 0) {
                c_.spaceText.clear();
                report(rkValidationWorker::kStageRemoveOldData, slot.driveNameText(), rkValidationWorker::kFailed);
                return false;
            }
            if (!aborted()) link_.pause(c_.pauses.afterRemoval);
            return true;
        });
    }

    bool checkSpace()
    {
        // A passing drive gets two progress reports at this stage: one without figures before the
        // check, one with them after it.
        return eachConfigured([this](const rkDriveConfig& slot) {
            c_.spaceText.clear();
            report(rkValidationWorker::kStageCheckSpace, slot.driveNameText(), rkValidationWorker::kProgress);
            if (!unchanged(slot, rkValidationWorker::kStageCheckSpace)) return false;
            const int result =
                rkStorageSpace::checkStorageSpace(slot, c_.minutes, c_.mode, c_.requiredMB, c_.availableMB);
            // Built before the result is tested, so that a failure report carries the figures too,
            // such as "Available Space=2100.000MB, Required Space=2180.000MB".
            c_.spaceText = rkFormat("Available Space=%.3fMB, Required Space=%.3fMB", c_.availableMB, c_.requiredMB);
            if (result <= 0) {
                report(rkValidationWorker::kStageCheckSpace, slot.driveNameText(), rkValidationWorker::kFailed);
                return false;
            }
            report(rkValidationWorker::kStageCheckSpace, slot.driveNameText(), rkValidationWorker::kProgress);
            if (!aborted()) link_.pause(c_.pauses.afterSpaceCheck);
            return true;
        });
    }

    bool createReadData()
    {
        if (!rkModeMeasuresRead(c_.mode)) return true;
        return eachConfigured([this](rkDriveConfig& slot) {
            c_.spaceText.clear();
            report(rkValidationWorker::kStageCreateReadData, slot.driveNameText(), rkValidationWorker::kProgress);
            if (!unchanged(slot, rkValidationWorker::kStageCreateReadData)) return false;
            // The camera count is tested first so that reader(0) is not asked for on a drive
            // without cameras; such a drive fails this stage. Only the first reader writes the
            // data.
            if (slot.cameraCount() == 0 || slot.reader(0)->writeReadTestData(c_.minutes) <= 0) {
                c_.spaceText.clear();
                report(rkValidationWorker::kStageCreateReadData, slot.driveNameText(), rkValidationWorker::kFailed);
                return false;
            }
            if (!aborted()) link_.pause(c_.pauses.afterReadData);
            return true;
        });
    }

    Context& c_;
    const rkPlatformWorker::Link& link_;
    const std::atomic<bool>& abort_;
};

}  // namespace

rkValidationWorker::rkValidationWorker(const rkTestSettings& settings, Pauses pauses,
                                       std::shared_ptr<rkDriveLocks> locks)
    : context_(std::make_shared<Context>())
{
    // The Context needs a set in either case, since Run uses the pointer without testing it.
    context_->locks = locks ? std::move(locks) : std::make_shared<rkDriveLocks>();
    context_->slots.assign(settings.drives.begin(), settings.drives.end());
    context_->minutes = settings.minutes;
    context_->mode = settings.mode;
    context_->pauses = pauses;
}

void rkValidationWorker::start(std::shared_ptr<rkWorkerChannel> channel)
{
    // The lambda holds its own shared pointer, so the Context outlives this object if the thread
    // is still running. Run keeps only references and lives inside this call.
    startWorker(std::move(channel), [context = context_](const Link& link, const std::atomic<bool>& abort) {
        Run(*context, link, abort)();
    });
}

std::string rkValidationWorker::activeDrive() const
{
    // The slots never change after construction, so any thread may read the one named.
    const std::int32_t slot = context_->activeSlot.load();
    return slot < 0 ? std::string() : context_->slots[static_cast<std::size_t>(slot)].driveNameText();
}

std::int32_t rkValidationWorker::stage() const
{
    return context_->stage.load();
}

// Returns a plain string that the worker rewrites for its next report; a watcher on another thread
// uses activeDrive instead.
std::string rkValidationWorker::driveName() const
{
    return context_->driveName;
}

std::string rkValidationWorker::spaceText() const
{
    return context_->spaceText;
}

bool rkValidationWorker::reportsSpaceCheck() const
{
    // The stage alone is not enough: the report that opens the check has the same stage but an
    // empty text. A failed check also counts, as its figures are set.
    return stage() == kStageCheckSpace && !spaceText().empty();
}

double rkValidationWorker::requiredMB() const
{
    return context_->requiredMB;
}

std::string rkValidationWorker::errorText() const
{
    // Set only by reportError, whose report is the last of the run, so it is empty in all earlier
    // ones.
    return context_->errorText;
}

double rkValidationWorker::availableMB() const
{
    return context_->availableMB;
}
