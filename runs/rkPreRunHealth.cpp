#include "runs/rkPreRunHealth.h"

#include <memory>
#include <vector>

#include "platform/rkPlatformBoundedCall.h"
#include "runs/rkPreRunEachDrive.h"
#include "runs/rkPreRunReceiver.h"
#include "runs/rkPreRunRules.h"

namespace rkPreRun {

void readHealth(const rkTestSettings& settings, const rkSmartctlCall& smartctl, rkPreRunReceiver& receiver,
                rkRunRecord::HealthByDrive& health, std::map<std::string, std::string>& problems)
{
    std::vector<std::string> drives;
    for (const rkDriveConfig& config : settings.drives)
        if (config.isConfigured() && !config.isIgnored()) drives.push_back(config.driveNameText());
    // The drives are asked together; each answer goes into its own slot, and the lines follow in
    // the plan's order once all have answered.
    std::vector<std::vector<rkDriveHealth>> found(drives.size());
    askEachDrive(drives.size(), [&](std::size_t index) {
        auto disks = std::make_shared<std::vector<rkDriveHealth>>();
        const auto result = rkPlatformBoundedCall::run(
            [disks, drive = drives[index], smartctl] { *disks = rkDriveHealthReader::healthOf(drive, smartctl); },
            rkPreRunRules::kStallTimeout + rkDriveHealthReader::kTimeout);
        // A call given up on still owns its copy; only one that returned is read.
        if (result == rkPlatformBoundedCall::Result::returned) found[index] = *disks;
    });
    for (std::size_t index = 0; index < drives.size(); ++index) {
        const std::string& drive = drives[index];
        health[drive] = found[index];
        receiver.line("Health of " + receiver.shown(drive) + ": " +
                      receiver.shown(rkDriveHealthReader::summaryOf(found[index])));
        for (const auto& disk : found[index])
            if (disk.known) receiver.line("  " + receiver.shown(disk.details()));
        if (const std::string problem = rkDriveHealthReader::problemOf(found[index]); !problem.empty())
            problems[drive] = "disk health: " + problem;
    }
}

}  // namespace rkPreRun
