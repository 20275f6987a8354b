#pragma once

#include <array>
#include <string>

#include <cstdint>

#include "runs/rkFileCopyWorker.h"

// The nine lines of the file copy test as its reports change them, shared by the desktop dialog
// and the command line.
struct rkFileCopyLines {
    enum Line { header, diskSpace, diskSpaceDetail, sourceFile, copy, finish, result, time, rate, count };

    std::array<std::string, count> text;
    // The button turns from "Abort" to "Close" once the test has ended, one way or the other.
    bool ended = false;

    // Applies one report of a worker copying a file of fileSizeMB; false for a code that changes
    // nothing.
    bool apply(int code, const rkFileCopyWorker::Results& results, std::uint32_t fileSizeMB);
};
