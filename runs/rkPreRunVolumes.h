#pragma once

#include <map>
#include <string>

#include "drives/rkTestSettings.h"
#include "runs/rkPreRunFailure.h"
#include "runs/rkRunRecord.h"

class rkPreRunReceiver;

namespace rkPreRun {

// The volumes' facts for the reports, taken after the validation: a validation that failed on its
// own still shows the volumes; one that found a drive hanging does not ask it again. Asked where a
// drive that hangs or a stop request ends the wait; the failure names the drive that did not
// answer, and the receiver is told of it.
rkPreRunOutcome gatherVolumeFacts(rkPreRunOutcome validation, const rkTestSettings& settings,
                                  std::map<std::string, rkRunRecord::VolumeFacts>& facts, rkPreRunFailure& failure,
                                  rkPreRunReceiver& receiver);

}  // namespace rkPreRun
