#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "drives/rkDriveConfig.h"
#include "platform/rkPlatformBlockDevice.h"
#include "platform/rkPlatformVolume.h"
#include "rkPreRunRecorder.h"
#include "runs/rkPreRunHealth.h"

// A disk that reports a pending sector (here through the call that stands for smartctl) makes its
// drive a problem with that reason before the timed phase begins; the line says so at once.
TEST(rkPreRunHealth, AFailingDiskIsAProblemWithItsReasonBeforeAnyTiming)
{
    const std::vector<std::string> disks = rkPlatformBlockDevice::disksOf(rkPlatformVolume::volumeOf("/").device);
    if (disks.empty()) GTEST_SKIP() << "the root file system lies on no block device here";
    std::vector<rkDriveConfig> configs(2);
    configs[0].applySettings("/", 1, 1024, false);
    configs[1].applySettings("/", 1, 1024, true);
    const rkTestSettings settings{configs, 1, rkTestMode::write};
    const auto pendingSector = [](const std::vector<std::string>&) {
        return std::optional<std::string>(R"({"model_name": "ST4000VX007-2DT166", "smart_status": {"passed": true},
            "ata_smart_attributes": {"table": [{"id": 197, "name": "Current_Pending_Sector", "raw": {"value": 1}}]}})");
    };
    rkPreRunRecorder receiver;
    rkRunRecord::HealthByDrive health;
    std::map<std::string, std::string> problems;
    rkPreRun::readHealth(settings, pendingSector, receiver, health, problems);

    std::string expected;
    for (const auto& disk : disks) expected += (expected.empty() ? "" : "; ") + disk + ": 1 pending sector";
    EXPECT_EQ(problems, (std::map<std::string, std::string>{{"/", "disk health: " + expected}}))
        << "the ignored drive is not asked";
    ASSERT_EQ(health["/"].size(), disks.size());
    ASSERT_FALSE(receiver.events.empty());
    EXPECT_EQ(receiver.events[0], "Health of </>: <ST4000VX007-2DT166: Problem (1 pending sector)>");
}
