#pragma once

#include <map>
#include <string>
#include <vector>

#include "drives/rkTestSettings.h"
#include "runs/rkPreRunFailure.h"
#include "runs/rkPreRunOptions.h"

class rkPreRunReceiver;
class rkRunRecord;

namespace rkPreRun {

// Fills every drive that takes part to the options' percentage with placeholders, leaving the
// test's data and the reserve its space check in the record asked for, and notes how full each
// drive is. A file system that cannot reserve space without writing it fails (unless the options
// allow writing). A fill that makes no progress for the stall time is a drive that does not answer.
rkPreRunOutcome fillDrives(const rkPreRunOptions& options, const rkTestSettings& settings, const rkRunRecord& record,
                           rkPreRunReceiver& receiver, std::map<std::string, double>& percentFull,
                           rkPreRunFailure& failure);
// Removes the placeholders of every drive of the plan, giving up on drives that do not answer
// within the stall time (after a stop request, what is left of the interrupt wait). A drive already
// found not answering (in `silent`: in validation, or when its streams were stopped) is not asked
// again: its placeholders go with the next validation.
void removeFills(const rkPreRunOptions& options, const rkTestSettings& settings,
                 const std::vector<std::string>& silent);

}  // namespace rkPreRun
