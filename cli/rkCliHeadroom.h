#pragma once

#include <cstdint>

#include "runs/rkRecordingRun.h"

class rkCliConsole;
class rkDriveConfig;

// The headroom search of one drive of the plan: each step a paced run of `stepSeconds` with that
// many cameras at the drive's bitrate, on a test folder emptied first, printed as it ends. A stop
// request ends the step under way and the search.
rkRecordingRun::Headroom rkCliFindHeadroom(const rkDriveConfig& drive, const rkRecordingRun::Settings& settings,
                                           std::uint32_t stepSeconds, rkCliConsole& console);
