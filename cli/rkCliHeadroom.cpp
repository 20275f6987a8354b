/*
 * Finds by trial how many cameras one drive can record without a dropped frame. The search picks
 * the camera counts and calls dropsAt for each, which empties the test folder, runs a plan of this
 * one drive and answers true for drops and false for none. An empty answer means that the step
 * gave no verdict, because the folder could not be emptied or a stop was requested. The search's
 * result then becomes the headroom text.
 */
#include "cli/rkCliHeadroom.h"

#include <vector>

#include "cli/rkCliConsole.h"
#include "cli/rkCliEscape.h"
#include "cli/rkCliTestSteps.h"
#include "common/rkUtilsFormat.h"
#include "drives/rkDriveConfig.h"
#include "drives/rkStorageSpace.h"

rkRecordingRun::Headroom rkCliFindHeadroom(const rkDriveConfig& drive, const rkRecordingRun::Settings& settings,
                                           std::uint32_t stepSeconds, rkCliConsole& console)
{
    rkRecordingRun::Headroom headroom;
    headroom.searched = true;
    headroom.stepSeconds = stepSeconds;
    const std::string name = drive.driveNameText();
    rkRecordingRun::Settings step = settings;
    step.seconds = stepSeconds;
    // A step measures recording alone, even when the settings passed in ask for playback.
    step.playback = 0;
    const auto dropsAt = [&](std::uint32_t cameras) -> std::optional<bool> {
        std::vector<rkDriveConfig> plan(1, drive);
        plan[0].applySettings(name, cameras, drive.bitrateKbps(), false);
        // Each step starts as a test does, with nothing of an earlier step on the drive.
        if (rkStorageSpace::removeTestData(plan[0]) <= 0) {
            console.line("Headroom on " + rkCliEscaped(name) + ": the test folder could not be emptied");
            return std::nullopt;
        }
        rkRecordingRun run(plan, step);
        run.start();
        if (!rkCliTestSteps::waitUntil(run.startedAt() + std::chrono::seconds(stepSeconds))) {
            // The time limit has to be set before finish. No verdict is read from a step cut
            // short, since its missing seconds could hide drops.
            run.setStopTimeout(rkCliTestSteps::interruptWaitLeft());
            run.finish(true);
            return std::nullopt;
        }
        run.finish(false);
        // The plan holds a single drive, so its judgement is row 0.
        const rkRecordingRun::Drive& judged = run.judged().at(0);
        console.line(rkFormat("Headroom on %s: %u cameras at %u kbps for %u s: %s", rkCliEscaped(name).c_str(), cameras,
                              drive.bitrateKbps(), stepSeconds,
                              judged.ok ? "no frame dropped" : rkCliEscaped(judged.reason).c_str()));
        return !judged.ok;
    };
    headroom.result =
        rkHeadroomSearch::search(drive.cameraCount(), rkDriveConfig::kMaxCameras, dropsAt, rkHeadroomSearch::kMaxSteps);
    headroom.text = rkHeadroomSearch::line(headroom.result.cameras, drive.bitrateKbps(), drive.cameraCount());
    if (headroom.result.openEnded) headroom.text += " (at least: the steps ran out)";
    if (headroom.result.stopped) headroom.text += " (the search was stopped)";
    return headroom;
}
