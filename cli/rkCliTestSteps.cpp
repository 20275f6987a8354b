#include "cli/rkCliTestSteps.h"

#include <thread>

#include "cli/rkCliConsole.h"
#include "cli/rkCliErrorLine.h"
#include "cli/rkCliEscape.h"
#include "cli/rkCliLines.h"
#include "cli/rkCliReportFile.h"
#include "cli/rkCliUsageError.h"
#include "common/rkTaskQueue.h"
#include "drives/rkTestPlan.h"
#include "drives/rkValidationLines.h"
#include "drives/rkValidationWorker.h"
#include "platform/rkPlatformBoundedCall.h"
#include "platform/rkPlatformInterrupt.h"

namespace rkCliTestSteps {

using std::chrono::milliseconds;

bool buildPlan(rkTestPlan& plan, const std::vector<rkCliDriveArgument>& drives)
{
    if (!plan.resizeConfigs(rkTestPlan::kGrowth)) return false;
    // Duplicates were refused with the arguments, by folder rather than by spelling.
    for (const auto& drive : drives) {
        std::uint32_t slot = plan.findFreeSlot();
        if (slot >= plan.configCapacity() && !plan.resizeConfigs(plan.configCapacity() + rkTestPlan::kGrowth)) return false;
        slot = plan.findFreeSlot();
        plan.configs()[slot].reset();
        plan.configs()[slot].applySettings(drive.root, drive.cameras, drive.bitrateKbps, drive.ignore);
        plan.countStoredSlot(slot);
    }
    return true;
}

int wholeSeconds(milliseconds duration)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(duration).count());
}

Validation validate(rkValidationWorker& worker, rkRunRecord& record, rkCliConsole& console, std::string& failure)
{
    rkTaskQueue queue;
    rkValidationLines lines;
    bool succeeded = false;
    bool failed = false;
    auto channel = rkWorkerChannel::create(
        [&](int code) {
            const auto before = lines.text;
            const int stage = worker.stage();
            bool finished = false;
            lines.apply(code, stage, rkCliEscaped(worker.driveName()), worker.spaceText(), finished);
            rkCliPrintChangedLines(console, before, lines.text);
            if (worker.reportsSpaceCheck())
                record.addValidation(worker.driveName(), worker.availableMB(), worker.requiredMB());
            succeeded = succeeded || finished;
            failed = failed || code != rkValidationWorker::kProgress;
        },
        [&](std::function<void()> task) { queue.post(std::move(task)); });
    worker.start(channel);
    // The worker beats on every chunk it writes and every entry it removes; a step that stays
    // silent past the stall time is a drive that hangs, never a long step.
    bool stalled = false;
    queue.runUntil(
        [&] {
            if (succeeded || failed || rkPlatformInterrupt::stopRequested() || !worker.isRunning()) return true;
            stalled = worker.sinceProgress() >= kStallTimeout;
            return stalled;
        },
        std::chrono::steady_clock::time_point::max());
    // Like a dialog that has ended: later reports change nothing.
    channel->close();
    if (succeeded) return Validation::succeeded;
    if (stalled) {
        failure = rkValidationLines::stalled(worker.activeStage(), rkCliEscaped(worker.activeDrive()),
                                             wholeSeconds(kStallTimeout));
        console.line(failure);
        worker.stopWorker(milliseconds(0));
        return Validation::failed;
    }
    if (failed || !rkPlatformInterrupt::stopRequested()) return Validation::failed;
    worker.stopWorker(kInterruptWait);
    return Validation::aborted;
}

Validation gatherVolumeFacts(const rkTestPlan& plan, std::map<std::string, rkRunRecord::VolumeFacts>& facts,
                             std::string& failure)
{
    std::string unanswered;
    switch (rkRunRecord::gatherVolumeFacts(plan.configs(), plan.configCount(), kStallTimeout, facts, unanswered)) {
    case rkRunRecord::Gathered::all: return Validation::succeeded;
    case rkRunRecord::Gathered::interrupted: return Validation::aborted;
    case rkRunRecord::Gathered::unanswered: break;
    }
    failure = rkValidationLines::notAnswering(rkCliEscaped(unanswered), "reading its volume's free space", wholeSeconds(kStallTimeout));
    return Validation::failed;
}

// A drive that does not answer in time is not called changed: its streams have told already that
// it stopped answering.
std::vector<std::string> changedDrives(const std::shared_ptr<rkDriveLocks>& locks, const std::vector<std::string>& drives)
{
    struct Asking {
        std::vector<std::string> drives;
        std::vector<bool> unchanged;
    };
    auto asking = std::make_shared<Asking>();
    asking->drives = drives;
    asking->unchanged.assign(asking->drives.size(), false);
    const auto result = rkPlatformBoundedCall::run(
        [asking, locks] {
            for (std::size_t i = 0; i < asking->drives.size(); ++i) asking->unchanged[i] = locks->unchanged(asking->drives[i]);
        },
        kStallTimeout);
    std::vector<std::string> changed;
    if (result != rkPlatformBoundedCall::Result::returned) return changed;
    for (std::size_t i = 0; i < asking->drives.size(); ++i)
        if (!asking->unchanged[i]) changed.push_back(asking->drives[i]);
    return changed;
}

bool waitUntil(std::chrono::steady_clock::time_point when)
{
    while (std::chrono::steady_clock::now() < when) {
        if (rkPlatformInterrupt::stopRequested()) return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(milliseconds(20), when - std::chrono::steady_clock::now()));
    }
    return !rkPlatformInterrupt::stopRequested();
}

bool writeReport(const std::string& target, const std::function<std::string()>& text)
{
    if (target.empty()) return true;
    auto writing = std::make_shared<std::pair<bool, std::string>>(false, std::string());
    const auto result = rkPlatformBoundedCall::run(
        [writing, target, content = text()] { writing->first = rkCliReportFile::write(target, content, writing->second); },
        milliseconds(0));
    if (result == rkPlatformBoundedCall::Result::returned && writing->first) return true;
    const std::string error = result == rkPlatformBoundedCall::Result::returned ? writing->second : "interrupted";
    rkCliErrorLine::print(rkCliExitReport, "unable to write the report to " + rkCliEscaped(target) + ": " + error);
    return false;
}

}  // namespace rkCliTestSteps
