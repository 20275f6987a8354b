#include "engine/rkStreamFailure.h"

#include <cstring>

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
            text = "The drive's free space fell to the 2048 MB reserve";
            break;
        case rkStreamFailure::stalled:
            text = "The drive did not respond within 5 seconds of the stop";
            break;
        case rkStreamFailure::notStarted:
            text = "The test thread could not be started";
            break;
    }
    if (error != 0) text += std::string(": ") + std::strerror(error);
    return text;
}
