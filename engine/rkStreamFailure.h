#pragma once

#include <chrono>
#include <string>

// Why a writer or reader thread ended before it was stopped, or why its run measured nothing.
enum class rkStreamFailure : int {
    none = 0,
    folderUnavailable,  // its folders could not be made, or are not real folders of the drive
    fileNeverOpened,    // it ran until stopped without ever opening its file
    writeFailed,
    readFailed,
    reserveNotKept,  // the drive's free space fell to the reserve and nothing of its own was left to delete
    stalled,         // it did not end within the stop timeout and was given up
    notStarted,      // the system could not start its thread (or give it its buffers)
};

// The reason as a user reads it; error is the system's error number, 0 when there is none.
std::string rkStreamFailureText(rkStreamFailure failure, int error);
// Why a thread that did not end within `waited` of its stop was given up: the full stop timeout,
// or less when the user asked to stop at once.
std::string rkStreamStallText(std::chrono::milliseconds waited);
