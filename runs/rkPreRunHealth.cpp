#include "runs/rkPreRunHealth.h"

#include <memory>
#include <vector>

#include "platform/rkPlatformBoundedCall.h"
#include "runs/rkPreRunReceiver.h"
#include "runs/rkPreRunRules.h"

namespace rkPreRun {

void readHealth(const rkTestSettings& settings, const rkSmartctlCall& smartctl, rkPreRunReceiver& receiver,
                rkRunRecord::HealthByDrive& health, std::map<std::string, std::string>& problems)
{
    for (const rkDriveConfig& config : settings.drives) {
        if (!config.isConfigured() || config.isIgnored()) continue;
        const std::string drive = config.driveNameText();
        auto disks = std::make_shared<std::vector<rkDriveHealth>>();
        const auto result = rkPlatformBoundedCall::run(
            [disks, drive, smartctl] { *disks = rkDriveHealthReader::healthOf(drive, smartctl); },
            rkPreRunRules::kStallTimeout + rkDriveHealthReader::kTimeout);
        // A call given up on still owns its copy; only one that returned is read.
        const std::vector<rkDriveHealth> found =
            result == rkPlatformBoundedCall::Result::returned ? *disks : std::vector<rkDriveHealth>();
        health[drive] = found;
        receiver.line("Health of " + receiver.shown(drive) + ": " +
                      receiver.shown(rkDriveHealthReader::summaryOf(found)));
        for (const auto& disk : found)
            if (disk.known) receiver.line("  " + receiver.shown(disk.details()));
        if (const std::string problem = rkDriveHealthReader::problemOf(found); !problem.empty())
            problems[drive] = "disk health: " + problem;
    }
}

}  // namespace rkPreRun
