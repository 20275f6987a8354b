#pragma once

#include <cstdint>
#include <string>

#include "runs/rkRecordingRun.h"

class rkDriveConfig;
class rkPreRunReceiver;

namespace rkPreRun {

// The headroom search of one drive of the plan: each step a paced run of `stepSeconds` with that
// many cameras at the drive's bitrate, on a test folder emptied first, told to the receiver as it
// ends. A stop request ends the step under way and the search within the interrupt wait. The
// removal and the step are watched as validation is: one that makes no progress for the stall time
// is a drive that does not answer, and the search ends there with that reason, without waiting on
// the drive again.
rkRecordingRun::Headroom findHeadroom(const rkDriveConfig& drive, const rkRecordingRun::Settings& settings,
                                      std::uint32_t stepSeconds, rkPreRunReceiver& receiver);
// The headroom of a drive that is not searched, for that reason.
rkRecordingRun::Headroom headroomNotSearched(std::uint32_t stepSeconds, const std::string& failure);

}  // namespace rkPreRun
