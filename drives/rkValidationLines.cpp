/*
 * Turns the worker's codes and stages into the texts a person reads. apply replaces all nine lines
 * for each report it accepts, so nothing of an earlier report remains and no merging is needed.
 * applyStall builds on apply's failure lines for a worker that went silent. The static functions
 * word the same events as single lines or bare reasons, and they share step for the name of a
 * stage.
 */
#include "drives/rkValidationLines.h"

#include <algorithm>

#include "drives/rkValidationWorker.h"
#include "common/rkUtilsFormat.h"

namespace {

const char* const kH1 = "Validating selected drives for the test. Please wait...";
const char* const kH2 = "Validating selected drives for the test.";
// In the title pairs from here to kD2 the first text, ending in dots, stands for a step that is
// under way or stopped there, the second for a step that is done.
const char* const kR1 = "Deleting data from previous tests...";
const char* const kR2 = "Deleting data from previous tests";
const char* const kS1 = "Checking available storage space (Including 2GB buffer space)...";
const char* const kS2 = "Checking available storage space (Including 2GB buffer space)";
const char* const kD1 = "Creating dummy data for read test...";
const char* const kD2 = "Creating dummy data for read test";
const char* const kC = "Processing completed";
const char* const kF = "Finishing...";
const char* const kE = rkValidationLines::kFailed;

}  // namespace

// Picks a full set of lines from code and stage, particular cases first; a failure code whose
// stage has no case of its own reaches the general set near the end. The result tells whether text
// was replaced, not whether the validation goes well: a failure returns true too.
bool rkValidationLines::apply(int code, int stage, const std::string& driveName, const std::string& spaceText,
                              bool& succeeded)
{
    // Cleared before a case is chosen, so that only the finish report leaves it true.
    succeeded = false;
    const std::string p = rkFormat("Processing drive: %s", driveName.c_str());
    using Lines = std::array<std::string, count>;
    // Columns in the order of Line: header, removal title and detail, space title and detail, info,
    // read-data title and detail, finish.
    const auto set = [this](Lines lines) { text = std::move(lines); };

    if (code == rkValidationWorker::kProgress) {
        switch (stage) {
            case 0:
                set({kH1, "", "", "", "", "", "", "", ""});
                return true;
            case 1:
                set({kH1, kR1, p, "", "", "", "", "", ""});
                return true;
            // The worker reports this stage twice for a drive that passes: first with an empty
            // spaceText, then with the figures. This case shows both.
            case 2:
                set({kH1, kR2, kC, kS1, p, spaceText, "", "", ""});
                return true;
            case 3:
                set({kH1, kR2, kC, kS2, kC, "", kD1, p, ""});
                return true;
            case 4:
                set({kH2, kR2, kC, kS2, kC, "", kD2, kC, kF});
                succeeded = true;
                return true;
            default:
                return false;  // an unknown stage changes no line
        }
    }
    if (code == rkValidationWorker::kFailed) {
        switch (stage) {
            case 1:
                set({kH2, kR1, rkFormat("Error. Unable to delete old data on drive: %s", driveName.c_str()), "", "", "",
                     "", "", kE});
                return true;
            case 2:
                set({kH1, kR2, kC, kS1, rkFormat("Error. Insufficient storage space on drive: %s", driveName.c_str()),
                     spaceText, "", "", kE});
                return true;
            case 3:
                set({kH1, kR2, kC, kS2, kC, "", kD1,
                     rkFormat("Error. Unable to create write dummy data on drive: %s", driveName.c_str()), kE});
                return true;
            // Stages 0 and 4 have no detail line for a failure and go on to the general set.
            default:
                break;  // shown as an error report
        }
    }
    if (code == rkValidationWorker::kDriveInUse && stage == rkValidationWorker::kStageRemoveOldData) {
        set({kH2, kR1, rkFormat(rkDriveLocks::kInUseFormat, driveName.c_str()), "", "", "", "", "", kE});
        return true;
    }
    // The change is told on the detail line of the stage that found it, and the titles of later
    // stages stay empty. At stage 2 the info line is blank whatever spaceText holds.
    if (code == rkValidationWorker::kDriveChanged) {
        const std::string changed = rkFormat(rkDriveLocks::kChangedFormat, driveName.c_str());
        switch (stage) {
            case 1:
                set({kH2, kR1, changed, "", "", "", "", "", kE});
                return true;
            case 2:
                set({kH1, kR2, kC, kS1, changed, "", "", "", kE});
                return true;
            case 3:
                set({kH1, kR2, kC, kS2, kC, "", kD1, changed, kE});
                return true;
            default:
                break;  // shown as an error report
        }
    }
    // Only the header and the finish line are filled here; neither the drive nor spaceText is
    // shown.
    if (code == rkValidationWorker::kFailed || code == rkValidationWorker::kError ||
        code == rkValidationWorker::kDriveInUse || code == rkValidationWorker::kDriveChanged) {
        set({kH2, "", "", "", "", "", "", "", kE});
        return true;
    }
    return false;
}

void rkValidationLines::applyStall(int stage, const std::string& driveName, int seconds)
{
    // Only stages 1 to 3 have a detail line, so stage 0 is shown as 1 and stage 4 as 3. The words
    // below use the unclamped stage: a stall at 4 puts "finishing" on the read-data line.
    const int shown = std::clamp(stage, static_cast<int>(rkValidationWorker::kStageRemoveOldData),
                                 static_cast<int>(rkValidationWorker::kStageCreateReadData));
    bool succeeded = false;
    // This must come before text[detail] is written: apply sets the titles and the finish line,
    // and also a failure detail that would otherwise replace the stall message.
    apply(rkValidationWorker::kFailed, shown, driveName, "", succeeded);
    const Line detail = shown == rkValidationWorker::kStageRemoveOldData ? removalDetail
                        : shown == rkValidationWorker::kStageCheckSpace  ? spaceDetail
                                                                         : readDataDetail;
    // The views shorten a line that does not fit in its middle: the drive ends the line, as in
    // every other failure line of a stage, so that its name stays in sight.
    text[detail] = rkFormat("Error. The drive does not answer (%s; no progress for %d s): %s", step(stage).c_str(),
                            seconds, driveName.c_str());
}

std::string rkValidationLines::step(int stage)
{
    static const char* const steps[] = {"taking the drive for the test", "deleting data from previous tests",
                                        "checking available storage space", "creating dummy data for read test"};
    // The range check keeps the index inside the array; 4, negative and unknown stages all give
    // "finishing".
    return stage >= 0 && stage < 4 ? steps[stage] : "finishing";
}

std::string rkValidationLines::stalled(int stage, const std::string& driveName, int seconds)
{
    return notAnswering(driveName, step(stage), seconds);
}

// Here the drive comes before the step, unlike on applyStall's detail line. With /mnt/a/, step(2)
// and 5 it gives "Error. The drive does not answer: /mnt/a/ (checking available storage space; no
// progress for 5 s)".
std::string rkValidationLines::notAnswering(const std::string& driveName, const std::string& step, int seconds)
{
    return rkFormat("Error. The drive does not answer: %s (%s; no progress for %d s)", driveName.c_str(), step.c_str(),
                    seconds);
}

std::string rkValidationLines::notAnsweringReason(const std::string& step, int seconds)
{
    return rkFormat("the drive does not answer (%s; no progress for %d s)", step.c_str(), seconds);
}

std::string rkValidationLines::failureReason(int code, int stage, double availableMB, double requiredMB,
                                             const std::string& errorText)
{
    // The colon is part of this piece, so an empty errorText leaves no loose separator at the end.
    const std::string said = errorText.empty() ? std::string() : ": " + errorText;
    switch (code) {
        case rkValidationWorker::kProgress:
            return {};
        case rkValidationWorker::kDriveInUse:
            return "the drive is in use by another test";
        case rkValidationWorker::kDriveChanged:
            return "the drive changed during the test (" + step(stage) + ")";
        case rkValidationWorker::kFailed:
            switch (stage) {
                case rkValidationWorker::kStageRemoveOldData:
                    return "unable to delete old data";
                case rkValidationWorker::kStageCheckSpace:
                    return rkFormat("insufficient storage space: %.3f MB available, %.3f MB required", availableMB,
                                    requiredMB);
                case rkValidationWorker::kStageCreateReadData:
                    return "unable to create dummy data for read test";
                default:
                    break;
            }
            break;
        // "Permission denied" at stage 3 is added to the dummy data reason. At stage 1 it reaches
        // the last line: "an unexpected error while deleting data from previous tests: Permission
        // denied".
        case rkValidationWorker::kError:
            if (stage == rkValidationWorker::kStageCreateReadData)
                return "unable to create dummy data for read test" + said;
            break;
        default:
            break;
    }
    return "an unexpected error while " + step(stage) + said;
}

std::string rkValidationLines::failedLine(const std::string& driveName, const std::string& reason)
{
    // The worker's error report names no drive if it failed before the first slot was taken up.
    if (driveName.empty()) return "Error. Unable to complete the validation: " + reason;
    return rkFormat("Error. Unable to complete the validation: %s: %s", driveName.c_str(), reason.c_str());
}
