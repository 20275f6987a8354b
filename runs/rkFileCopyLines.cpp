/*
 * Turns each report of the file copy worker into the nine lines a person reads. A progress code
 * takes its text from the stage stored in the results, while a failure code brings its own. A
 * known stage or failure code rebuilds the whole array, so a line that the new state does not list
 * becomes empty. The end of the test, good or bad, sets ended, and nothing here clears it again.
 */
#include "runs/rkFileCopyLines.h"

#include "drives/rkDriveLocks.h"
#include "common/rkUtilsFormat.h"
#include "runs/rkFileCopyWorker.h"

namespace {

const char* const kWait = "Processing for File Copy test. Please wait...";
const char* const kChecking = "Checking disk space";
const char* const kSpaceOk = "Disk space check successful";
const char* const kCreated = "Creating source file. Created.";

// Two digits each, day before month: day 5 of month 3 at 7:04:09 begins "05/03/" and ends
// "07:04:09".
std::string dateTime(const rkPlatformClock::LocalTime& t)
{
    return rkFormat("%.2d/%.2d/%.4d %.2d:%.2d:%.2d", t.day, t.month, t.year, t.hour, t.minute, t.second);
}

}  // namespace

bool rkFileCopyLines::apply(int code, const rkFileCopyWorker::Results& r, std::uint32_t fileSizeMB)
{
    using Lines = std::array<std::string, count>;
    if (code == rkFileCopyWorker::kProgress) {
        // The stage is read when the report is handled, so the text shows the worker's latest
        // stage even if it has moved on since reporting.
        switch (r.stage.load()) {
            case rkFileCopyWorker::kStageStart:
                text = Lines{kWait};
                break;
            case rkFileCopyWorker::kStageSourceSpace:
                text = Lines{kWait, "Checking disk space...", "Checking source Drive"};
                break;
            case rkFileCopyWorker::kStageDestinationSpace:
                text = Lines{kWait, "Checking disk space...", "Checking destination Drive"};
                break;
            case rkFileCopyWorker::kStageFiles:
                text = Lines{kWait, kChecking, kSpaceOk, "Creating source file (this may take several seconds)..."};
                break;
            case rkFileCopyWorker::kStageCopy:
                text = Lines{kWait, kChecking, kSpaceOk, kCreated,
                             "Copying file (Start time - " + dateTime(r.copyStartTime) + ")..."};
                break;
            case rkFileCopyWorker::kStageFinished:
                // Both stamps and the duration are set before this stage is reported. A 128 MB
                // file copied in 1600 ms gives 80.000 MB / s.
                text = Lines{
                    "Processing for File Copy test.",
                    kChecking,
                    kSpaceOk,
                    kCreated,
                    "Copying file. Copied\n(Start time - " + dateTime(r.copyStartTime) + ", End time - " +
                        dateTime(r.copyEndTime) + ")",
                    "Test finished",
                    "Results",
                    rkFormat("File copy time = %d Milli-seconds", rkFileCopyWorker::copyTimeMs(r)),
                    rkFormat("Data transfer rate = %.3f MB / s", rkFileCopyWorker::transferRateMBps(r, fileSizeMB))};
                ended = true;
                break;
            default:
                break;
        }
        return true;
    }
    // Codes outside 101 to 108 leave text and ended untouched.
    if (code < rkFileCopyWorker::kSourceSpace || code > rkFileCopyWorker::kDriveInUse) return false;

    // Saved first, because each case below assigns the whole array and would wipe it.
    const std::string copyLine = text[copy];
    switch (code) {
        case rkFileCopyWorker::kSourceSpace:
            text = Lines{"", kChecking, "Insufficient disk space on source Drive"};
            break;
        case rkFileCopyWorker::kDestinationSpace:
            text = Lines{"", kChecking, "Insufficient disk space on destination Drive"};
            break;
        case rkFileCopyWorker::kSourceFolder:
            text = Lines{"", kChecking, kSpaceOk, "Error - Unable to create source directory"};
            break;
        case rkFileCopyWorker::kSourceFile:
            text = Lines{"", kChecking, kSpaceOk, "Error - Unable to create source file"};
            break;
        case rkFileCopyWorker::kDestinationFolder:
            text = Lines{"", kChecking, kSpaceOk, "Error - Unable to create destination directory"};
            break;
        case rkFileCopyWorker::kCopyFailed:
            text = Lines{"", kChecking, kSpaceOk, kCreated, "Error - unable to copy file"};
            break;
        case rkFileCopyWorker::kDriveInUse:
            text = Lines{"", "", rkFormat(rkDriveLocks::kInUseFormat, r.busyDrive.c_str())};
            break;
        default:
            text = Lines{"", "", "", "", copyLine};
            break;  // an exception keeps the copy line as it was
    }
    // Set after the switch, since the cases leave the header empty and stop short of the finish
    // line.
    text[header] = "Processing for File Copy test";
    text[finish] = "Unable to copy the file. Please try again";
    ended = true;
    return true;
}
