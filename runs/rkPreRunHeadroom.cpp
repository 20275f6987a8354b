#include "runs/rkPreRunHeadroom.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "common/rkUtilsFormat.h"
#include "drives/rkDriveConfig.h"
#include "drives/rkStorageSpace.h"
#include "drives/rkValidationLines.h"
#include "platform/rkPlatformBoundedCall.h"
#include "runs/rkPreRunReceiver.h"
#include "runs/rkPreRunRules.h"

namespace {

using Clock = std::chrono::steady_clock;
using rkPreRunRules::kStallTimeout;
using std::chrono::milliseconds;

// How often a step looks at its frames and at Ctrl-C.
constexpr milliseconds kWatchPoll{20};

std::string notAnswering(const std::string& step)
{
    return rkValidationLines::notAnsweringReason(step, rkPreRunRules::stallSeconds());
}

// "1 camera", "128 cameras".
std::string cameraCount(std::uint32_t cameras)
{
    return std::to_string(cameras) + (cameras == 1 ? " camera" : " cameras");
}

enum class Stepped { ran, stalled, interrupted };

// Runs the step its time while its writers write: frames that stop being written for the stall
// time are a drive that does not answer, and the step ends there with its writers given up on
// at once, as Ctrl-C ends it with what is left of the interrupt wait.
Stepped runStep(rkRecordingRun& run, std::uint32_t seconds)
{
    run.setStopCut(rkPreRunRules::interruptCut);
    run.start();
    const auto end = run.startedAt() + std::chrono::seconds(seconds);
    std::uint64_t written = run.framesWritten();
    // The first frame is due at the start.
    auto movedAt = run.startedAt();
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
        if (rkPreRunRules::stopRequested()) {
            run.setStopTimeout(rkPreRunRules::interruptWaitLeft());
            run.finish(true);
            return Stepped::interrupted;
        }
        if (const std::uint64_t frames = run.framesWritten(); frames != written) {
            written = frames;
            movedAt = now;
        } else if (now - movedAt >= kStallTimeout) {
            run.setStopTimeout(milliseconds(0));
            run.finish(true);
            return Stepped::stalled;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(kWatchPoll, end - now));
    }
    run.finish(false);
    if (rkPreRunRules::stopRequested()) return Stepped::interrupted;
    return run.judged().at(0).unanswered ? Stepped::stalled : Stepped::ran;
}

// The search's line; one that ended early (stopped, or on a drive that does not answer) says why,
// and claims no count when no step carried.
std::string headroomText(const rkHeadroomSearch::Result& result, std::uint32_t bitrateKbps, std::uint32_t planned)
{
    if (result.cameras == 0 && !result.failure.empty()) return "not found: " + result.failure;
    if (result.cameras == 0 && result.stopped) return "not found (the search was stopped)";
    std::string text = rkHeadroomSearch::line(result.cameras, bitrateKbps, planned);
    if (result.openEnded) text += " (at least: the steps ran out)";
    if (result.stopped) text += " (the search was stopped)";
    if (!result.failure.empty()) text += " (the search ended: " + result.failure + ")";
    return text;
}

}  // namespace

namespace rkPreRun {

rkRecordingRun::Headroom findHeadroom(const rkDriveConfig& drive, const rkRecordingRun::Settings& settings,
                                      std::uint32_t stepSeconds, rkPreRunReceiver& receiver)
{
    rkRecordingRun::Headroom headroom;
    headroom.searched = true;
    headroom.stepSeconds = stepSeconds;
    const std::string name = drive.driveNameText();
    rkRecordingRun::Settings step = settings;
    step.seconds = stepSeconds;
    step.playback = 0;
    const auto dropsAt = [&](std::uint32_t cameras) -> rkHeadroomSearch::Found {
        std::vector<rkDriveConfig> plan(1, drive);
        plan[0].applySettings(name, cameras, drive.bitrateKbps(), false);
        // Each step starts as a test does, with nothing of an earlier step on the drive. The removal
        // keeps its own copy of the drive: given up on, it still finds it.
        auto removing = std::make_shared<std::pair<rkDriveConfig, int>>(plan[0], 0);
        switch (rkPlatformBoundedCall::runBeating(
            [removing] { removing->second = rkStorageSpace::removeTestData(removing->first); }, kStallTimeout,
            rkPreRunRules::interruptWaitLeft)) {
            case rkPlatformBoundedCall::Result::returned:
                break;
            case rkPlatformBoundedCall::Result::interrupted:
                return std::nullopt;
            case rkPlatformBoundedCall::Result::timedOut:
                return rkHeadroomSearch::Found::failed(
                    notAnswering("emptying the test folder for a step of " + cameraCount(cameras)));
        }
        if (removing->second <= 0) {
            receiver.line("Headroom on " + receiver.shown(name) + ": the test folder could not be emptied");
            return std::nullopt;
        }
        if (rkPreRunRules::stopRequested()) return std::nullopt;
        rkRecordingRun run(plan, step);
        switch (runStep(run, stepSeconds)) {
            case Stepped::ran:
                break;
            case Stepped::interrupted:
                return std::nullopt;
            case Stepped::stalled:
                return rkHeadroomSearch::Found::failed(notAnswering("recording a step of " + cameraCount(cameras)));
        }
        const rkRecordingRun::Drive& judged = run.judged().at(0);
        receiver.line(rkFormat("Headroom on %s: %u cameras at %u kbps for %u s: %s", receiver.shown(name).c_str(),
                               cameras, drive.bitrateKbps(), stepSeconds,
                               judged.ok ? "no frame dropped" : receiver.shown(judged.reason).c_str()));
        return !judged.ok;
    };
    headroom.result =
        rkHeadroomSearch::search(drive.cameraCount(), rkDriveConfig::kMaxCameras, dropsAt, rkHeadroomSearch::kMaxSteps);
    headroom.text = headroomText(headroom.result, drive.bitrateKbps(), drive.cameraCount());
    return headroom;
}

rkRecordingRun::Headroom headroomNotSearched(std::uint32_t stepSeconds, const std::string& failure)
{
    rkRecordingRun::Headroom headroom;
    headroom.searched = true;
    headroom.stepSeconds = stepSeconds;
    headroom.result.failure = failure;
    headroom.text = "not searched: " + failure;
    return headroom;
}

}  // namespace rkPreRun
