/*
 * Turns a failure code into the sentence a user reads, adding the system's own message when an
 * error number is known. A stall without a measured wait is worded with the full stop timeout;
 * rkStreamStallText also takes a shorter one.
 */
#include "engine/rkStreamFailure.h"

#include <system_error>

#include "common/rkUtilsFormat.h"
#include "engine/rkStreamReserve.h"
#include "platform/rkPlatformThread.h"

std::string rkStreamFailureText(rkStreamFailure failure, int error)
{
    std::string text;
    switch (failure) {
        case rkStreamFailure::none:
            return text;
        case rkStreamFailure::folderUnavailable:
            text = "The test folder could not be made on the drive";
            break;
        case rkStreamFailure::fileNeverOpened:
            text = "The test file could not be opened";
            break;
        case rkStreamFailure::writeFailed:
            text = "Writing to the drive failed";
            break;
        case rkStreamFailure::readFailed:
            text = "Reading from the drive failed";
            break;
        case rkStreamFailure::reserveNotKept:
            text = rkFormat("The drive's free space fell to the %.0f MB reserve", rkStreamReserve::kMB);
            break;
        case rkStreamFailure::stalled:
            text = rkStreamStallText(rkPlatformThread::kStopTimeout);
            break;
        case rkStreamFailure::notStarted:
            text = "The test thread could not be started";
            break;
    }
    // With ENOSPC, for example, the system's reason follows the sentence after a colon. The case
    // none has returned empty text before this, whatever the error.
    if (error != 0) text += std::string(": ") + std::generic_category().message(error);
    return text;
}

// Whole seconds from one second up, tenths below it: the wait is counted from clock readings a
// moment apart, so it is rounded rather than cut (4999 ms of a 5-s stop are 5 seconds).
std::string rkStreamStallText(std::chrono::milliseconds waited)
{
    // Rounded to the nearest tenth first: 949 ms gives 9 tenths and reads 0.9 seconds, 950 ms
    // gives 10 and reads 1 second. Below 50 ms it is 0, and the text names no time.
    const long long tenths = (waited.count() + 50) / 100;
    if (tenths >= 10) {
        const long long seconds = (waited.count() + 500) / 1000;
        return rkFormat("The drive did not respond within %lld second%s of the stop", seconds, seconds == 1 ? "" : "s");
    }
    if (tenths > 0) return rkFormat("The drive did not respond within 0.%lld seconds of the stop", tenths);
    return "The drive did not respond when it was stopped";
}
