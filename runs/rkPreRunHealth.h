#pragma once

#include <map>
#include <string>

#include "drives/rkDriveHealth.h"
#include "drives/rkTestSettings.h"
#include "runs/rkRunRecord.h"

class rkPreRunReceiver;

namespace rkPreRun {

// Asks every drive that takes part for its disks' health and gives a line for each: what a failing
// disk says is known before any timing. Drives whose disks report a problem have it in `problems`
// ("disk health: /dev/sda: 2 pending sectors"). A drive that hangs while its mount is looked up has
// no health data; validation has already judged whether it answers.
void readHealth(const rkTestSettings& settings, const rkSmartctlCall& smartctl, rkPreRunReceiver& receiver,
                rkRunRecord::HealthByDrive& health, std::map<std::string, std::string>& problems);

}  // namespace rkPreRun
