// The recording check at scale on one drive: 256 cameras of 4096 kbps, then 9999 of 32 kbps, each
// for a number of seconds, on a tmpfs of its own (root) or on the folder given. Prints the frame
// figures and the processor time the process took per second of the run. Goal: p99 lateness under
// 5 ms and under one core for 256 × 4096 kbps; 9999 × 32 kbps runs.
//
//   sudo korvel_bench_recording [SECONDS] [FOLDER]

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "drives/rkDriveConfig.h"
#include "drives/rkStorageSpace.h"
#include "runs/rkRecordingRun.h"

namespace fs = std::filesystem;

namespace {

double processorSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void runPlan(const std::string& root, std::uint32_t cameras, std::uint32_t bitrateKbps, std::uint32_t seconds)
{
    rkDriveConfig config;
    config.applySettings(root, cameras, bitrateKbps, false);
    rkRecordingRun::Settings settings;
    settings.seconds = seconds;
    // The drive is the bench's own: it keeps just enough free to go on writing.
    settings.reserveMB = 64.0;
    rkRecordingRun run(std::span<const rkDriveConfig>(&config, 1), settings);
    const double cpuBefore = processorSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    run.start();
    std::this_thread::sleep_until(run.startedAt() + std::chrono::seconds(seconds));
    run.finish(false);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = processorSeconds() - cpuBefore;
    const rkRecordingRun::Drive& d = run.judged().at(0);
    std::printf("%u cameras x %u kbps, %u s at %u fps: %s%s%s\n", cameras, bitrateKbps, seconds, settings.fps,
                d.ok ? "OK" : "Problem", d.reason.empty() ? "" : ": ", d.reason.c_str());
    std::printf("  frames due %llu, written %llu, dropped %llu, late %llu, waiting %llu\n",
                static_cast<unsigned long long>(d.framesDue), static_cast<unsigned long long>(d.framesWritten),
                static_cast<unsigned long long>(d.framesDropped), static_cast<unsigned long long>(d.framesLate),
                static_cast<unsigned long long>(d.framesWaiting));
    std::printf("  lateness p50 %.3f ms, p99 %.3f ms, p99.9 %.3f ms, max %.3f ms; longest stall %.3f ms\n",
                d.latenessP50Ms, d.latenessP99Ms, d.latenessP999Ms, d.latenessMaxMs, d.longestStallMs);
    std::printf("  bytes per camera %llu to %llu against %.0f (bitrate x time)\n",
                static_cast<unsigned long long>(d.lowestBytesPerCamera),
                static_cast<unsigned long long>(d.highestBytesPerCamera), d.expectedBytesPerCamera);
    std::printf("  processor: %.2f s in %.2f s (%.0f %% of one core, %u writer threads)\n", cpu, wall,
                100.0 * cpu / wall, std::min(cameras, rkRecordingRun::kWritersPerDrive));
    std::error_code ignored;
    fs::remove_all(fs::path(root) / "KorvelRecordingTest", ignored);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::uint32_t seconds = argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 20;
    std::string root = argc > 2 ? argv[2] : std::string();
    std::string mounted;
    if (root.empty()) {
        mounted = (fs::temp_directory_path() / ("korvel-bench-recording-" + std::to_string(::getpid()))).string();
        fs::create_directories(mounted);
        if (::mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=4g") != 0) {
            std::fprintf(stderr, "no tmpfs (needs root); give a folder instead\n");
            fs::remove(mounted);
            return 2;
        }
        root = mounted;
    }
    if (root.back() != '/') root += '/';
    runPlan(root, 256, 4096, seconds);
    runPlan(root, 9999, 32, seconds);
    if (!mounted.empty()) {
        ::umount2(mounted.c_str(), MNT_DETACH);
        fs::remove(mounted);
    }
    return 0;
}
