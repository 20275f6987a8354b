#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drives/rkDriveHealth.h"
#include "drives/rkTestSettings.h"
#include "drives/rkValidationWorker.h"
#include "runs/rkPreRunFailure.h"
#include "runs/rkPreRunOptions.h"

class rkDriveLocks;
class rkPreRunReceiver;
class rkRunRecord;

namespace rkPreRun {

// How the drives of a timed test were found before its timed phase.
struct Prepared {
    rkPreRunOutcome validation = rkPreRunOutcome::failed;
    rkPreRunFailure failure;
    // Drives whose disks report a problem, with its reason; read only when all else went well.
    std::map<std::string, std::string> unhealthy;

    // The drive found not answering, not to be asked again; none when none was.
    std::vector<std::string> silentDrives() const { return failure.silentDrives(); }
};

// Everything a timed test does before its timed phase: validates the drives into `locks` (with
// the worker's pauses), fills them as asked, notes the plan, the volumes, the days to hold and the
// fill in the record, reads the drives' health when all went well, and waits for the start. A stop
// request at any step ends it aborted, never with a verdict.
Prepared prepareDrives(const rkPreRunOptions& options, const rkTestSettings& settings,
                       const std::shared_ptr<rkDriveLocks>& locks, rkRunRecord& record, rkPreRunReceiver& receiver,
                       rkValidationPauses pauses = rkValidationPauses::none(),
                       const rkSmartctlCall& smartctl = rkDriveHealthReader::systemSmartctl());

}  // namespace rkPreRun
