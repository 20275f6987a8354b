#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "drives/rkDriveConfig.h"
#include "platform/rkPlatformBlockDevice.h"
#include "platform/rkPlatformVolume.h"
#include "rkPreRunRecorder.h"
#include "runs/rkPreRunHealth.h"
#include "support/rkTestFolder.h"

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

// The drives are asked together: a drive whose disk is slow to answer holds no other drive's
// answer up, and each drive ends with its own. The first disk to be asked answers only once every
// other drive has been asked (it would be given up on, after the stall time and smartctl's limit,
// were the drives asked one after another), and answers with a pending sector: exactly one drive
// is a problem, every other one is OK, each with its own line in the plan's order.
TEST(rkPreRunHealth, ASlowDriveAmongManyHoldsNoOtherAndEachKeepsItsOwnAnswer)
{
    constexpr std::size_t kDrives = 24;
    std::vector<rkTestFolder> folders(kDrives);
    const std::string device = rkPlatformVolume::volumeOf(folders[0].root()).device;
    if (rkPlatformBlockDevice::disksOf(device).size() != 1)
        GTEST_SKIP() << "temporary folders lie on no single block device here";
    std::vector<rkDriveConfig> configs(kDrives);
    for (std::size_t i = 0; i < kDrives; ++i) configs[i].applySettings(folders[i].root(), 1, 1024, false);
    const rkTestSettings settings{configs, 1, rkTestMode::write};

    struct Calls {
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t made = 0;
    };
    auto calls = std::make_shared<Calls>();
    const auto smartctl = [calls](const std::vector<std::string>&) {
        std::unique_lock lock(calls->mutex);
        const bool first = calls->made++ == 0;
        calls->changed.notify_all();
        if (!first)
            return std::optional<std::string>(R"({"model_name": "WDC WD40PURZ", "smart_status": {"passed": true}})");
        calls->changed.wait_for(lock, std::chrono::seconds(30), [&] { return calls->made == kDrives; });
        return std::optional<std::string>(R"({"model_name": "ST4000VX007", "smart_status": {"passed": true},
            "ata_smart_attributes": {"table": [{"id": 197, "name": "Current_Pending_Sector", "raw": {"value": 1}}]}})");
    };
    rkPreRunRecorder receiver;
    rkRunRecord::HealthByDrive health;
    std::map<std::string, std::string> problems;
    rkPreRun::readHealth(settings, smartctl, receiver, health, problems);

    ASSERT_EQ(problems.size(), 1u) << "the slow disk answered in time, and only its drive has a problem";
    const std::string slow = problems.begin()->first;
    EXPECT_EQ(problems.begin()->second,
              "disk health: " + rkPlatformBlockDevice::disksOf(device)[0] + ": 1 pending sector");
    ASSERT_EQ(health.size(), kDrives);
    std::vector<std::string> healthLines;
    for (const std::string& event : receiver.events)
        if (event.rfind("Health of ", 0) == 0) healthLines.push_back(event);
    ASSERT_EQ(healthLines.size(), kDrives);
    for (std::size_t i = 0; i < kDrives; ++i) {
        const std::string drive = configs[i].driveNameText();
        SCOPED_TRACE(drive);
        ASSERT_EQ(health[drive].size(), 1u);
        EXPECT_TRUE(health[drive][0].known);
        const std::string model = drive == slow ? "ST4000VX007: Problem (1 pending sector)" : "WDC WD40PURZ: OK";
        EXPECT_EQ(healthLines[i], "Health of <" + drive + ">: <" + model + ">");
    }
}
