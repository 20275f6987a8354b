// Builds the largest plan the command line accepts (992 drives of 9999 cameras each) the way it
// does, then the validation worker's copy of it, and prints the resident memory and the time each
// takes. Goal: under 200 MB resident and under a second to build.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "drives/rkDriveConfig.h"
#include "drives/rkTestPlan.h"
#include "common/rkUtilsFormat.h"

namespace {

constexpr std::uint32_t kDrives = rkTestPlan::kMaxDrives;
constexpr std::uint32_t kCameras = rkDriveConfig::kMaxCameras;
constexpr std::uint32_t kBitrateKbps = rkDriveConfig::kMaxBitrateKbps;

double residentMB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    double kB = 0.0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> kB;
            break;
        }
    }
    return kB / 1024.0;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main()
{
    const double before = residentMB();
    auto start = std::chrono::steady_clock::now();
    rkTestPlan plan;
    for (std::uint32_t i = 0; i < kDrives; ++i) {
        const auto added = plan.addDrive([i](rkDriveConfig& slot) {
            slot.applySettings(rkFormat("/mnt/video%u/", i), kCameras, kBitrateKbps, false);
            return true;
        });
        if (added != rkTestPlan::Added::drive) {
            std::fprintf(stderr, "the plan refused drive %u\n", i + 1);
            return 1;
        }
    }
    const double buildSeconds = secondsSince(start);
    const double built = residentMB();

    start = std::chrono::steady_clock::now();
    const std::vector<rkDriveConfig> workerCopy(plan.configs(), plan.configs() + plan.configCount());
    const double copySeconds = secondsSince(start);
    const double copied = residentMB();

    // The streams a test runs: the first writer and reader of each drive.
    start = std::chrono::steady_clock::now();
    for (std::uint32_t i = 0; i < plan.configCount(); ++i) {
        plan.configs()[i].writer(0);
        plan.configs()[i].reader(0);
    }
    const double useSeconds = secondsSince(start);
    const double used = residentMB();

    std::printf("plan of %u drives x %u cameras at %u kbps (%u slots, %zu copied)\n", kDrives, kCameras, kBitrateKbps,
                plan.configCount(), workerCopy.size());
    std::printf("build:                 %8.3f s, resident %8.1f MB (+%.1f MB)\n", buildSeconds, built, built - before);
    std::printf("validation's copy:     %8.3f s, resident %8.1f MB (+%.1f MB)\n", copySeconds, copied, copied - built);
    std::printf("first streams in use:  %8.3f s, resident %8.1f MB (+%.1f MB)\n", useSeconds, used, used - copied);
    std::printf("goal: build under 1 s and under 200 MB resident: %s\n",
                buildSeconds < 1.0 && built < 200.0 ? "met" : "NOT met");
    return 0;
}
