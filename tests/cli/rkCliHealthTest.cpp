#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <vector>

#include "cli/rkCliConsole.h"
#include "cli/rkCliTestSteps.h"
#include "drives/rkDriveConfig.h"
#include "platform/rkPlatformBlockDevice.h"
#include "platform/rkPlatformVolume.h"
#include "support/rkTestFrozenDrive.h"
#include "support/rkTestProcess.h"

// A loop device answers no SMART query (and smartctl may not be installed at all): the drive has
// no health data, which is never an error, and the run goes on to its own verdict.
TEST(rkCliHealth, ALoopDriveHasNoHealthDataAndPasses)
{
    // Room for the 2048 MB reserve the space check keeps.
    rkTestFrozenDrive drive(3072);
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    for (const char* command : {"throughput", "record"}) {
        SCOPED_TRACE(command);
        const rkCliResult result =
            runCli({command, "--drive", drive.root() + ",bitrate=32", "--seconds", "1", "--json", "-"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.err.find("Health of " + drive.root() + ": no health data\n"), std::string::npos) << result.err;
        const nlohmann::json report = nlohmann::json::parse(result.out);
        ASSERT_EQ(report["health"].size(), 1u);
        EXPECT_EQ(report["health"][0]["drive"], drive.root());
        EXPECT_EQ(report["health"][0]["summary"], "no health data");
        ASSERT_EQ(report["health"][0]["disks"].size(), 1u);
        EXPECT_EQ(report["health"][0]["disks"][0]["verdict"], "no health data");
    }
    const rkCliResult listed = runCli({"drives"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_NE(listed.out.find("\tno health data\n"), std::string::npos) << listed.out;
}

// A disk that reports a pending sector (here through the call that stands for smartctl) makes its
// drive a problem with that reason before the timed phase begins; the line says so at once.
TEST(rkCliHealth, AFailingDiskIsAProblemWithItsReasonBeforeAnyTiming)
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
    std::FILE* text = std::tmpfile();
    ASSERT_NE(text, nullptr);
    rkCliConsole console(text, false);
    rkRunRecord::HealthByDrive health;
    std::map<std::string, std::string> problems;
    rkCliTestSteps::readHealth(settings, pendingSector, console, health, problems);

    std::string expected;
    for (const auto& disk : disks) expected += (expected.empty() ? "" : "; ") + disk + ": 1 pending sector";
    EXPECT_EQ(problems, (std::map<std::string, std::string>{{"/", "disk health: " + expected}}))
        << "the ignored drive is not asked";
    ASSERT_EQ(health["/"].size(), disks.size());
    std::rewind(text);
    std::string printed(4096, '\0');
    printed.resize(std::fread(printed.data(), 1, printed.size(), text));
    std::fclose(text);
    EXPECT_EQ(printed.rfind("Health of /: ST4000VX007-2DT166: Problem (1 pending sector)", 0), 0u) << printed;
}
