// Runs the camera streams' write and read tests on a drive of known speed and holds the rates they
// report against the drive's own direct-I/O rates, measured in the same run: a ratio well above 1
// means the figures count memory, not the drive. Needs root (loop device, mount, blkio throttle).

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/rkBenchDirectIo.h"
#include "bench/rkBenchInterrupt.h"
#include "bench/rkBenchThrottledDrive.h"
#include "drives/rkDriveConfig.h"
#include "drives/rkStorageSpace.h"
#include "engine/rkCameraStream.h"
#include "engine/rkTestDataLayout.h"
#include "common/rkUtilsFormat.h"
#include "platform/rkPlatformInterrupt.h"
#include "runs/rkThroughputRun.h"

namespace fs = std::filesystem;
namespace layout = rkTestDataLayout;

namespace {

using Clock = std::chrono::steady_clock;

// Options start from these defaults and parseArguments overwrites only those named on the command
// line. The drive settings go to the throttled drive's constructor as they are, and printResults
// reads the image size and throttle figures back from here, so it prints the speeds asked for, not
// measured ones.
struct Options {
    rkBenchThrottledDrive::Settings drive;
    std::uint32_t streams = 1;
    std::uint32_t kbps = 102400;
    double writeSeconds = 30.0;
    double readSeconds = 20.0;
    // The direct-I/O file lies on the throttled image itself, so drive.imageMB has to leave room
    // for this many megabytes.
    std::uint32_t directMB = 400;
    // The plan's cameras on the drive, for the verdict a throughput test would give; 0 gives none.
    std::uint32_t cameras = 0;
};

// One direction: what the streams reported, what the loop device carried over the same span, and
// the drive's direct-I/O rate.
struct Result {
    const char* direction = "";
    double reported = 0.0;
    double device = 0.0;
    double direct = 0.0;
};

void printUsage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s [--streams N] [--kbps K] [--write-seconds S] [--read-seconds S]\n"
                 "          [--direct-mb MB] [--image-mb MB] [--write-bps B] [--read-bps B] [--cameras C]\n",
                 program);
}

// Accepts the text only if strtod consumes all of it: an empty string leaves end at text, "30s"
// leaves end on the "s", and both fail. Infinity, NaN, zero and negative numbers are refused too,
// so "--cameras 0" is an error; leave the option out to get no verdict.
bool parseNumber(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value) && value > 0;
}

// Every option takes exactly one value, so the loop moves in pairs. On false, options may already
// hold the values parsed before the bad one, and the caller must not go on with it.
bool parseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        double value = 0.0;
        // Steps onto the value before the name is compared, so a trailing "--streams" with nothing
        // after it fails here, and an unknown name is refused only once its value has parsed.
        if (++i == argc || !parseNumber(argv[i], value)) return false;
        if (argument == "--streams")
            options.streams = static_cast<std::uint32_t>(value);
        else if (argument == "--kbps")
            options.kbps = static_cast<std::uint32_t>(value);
        else if (argument == "--write-seconds")
            options.writeSeconds = value;
        else if (argument == "--read-seconds")
            options.readSeconds = value;
        else if (argument == "--cameras")
            options.cameras = static_cast<std::uint32_t>(value);
        else if (argument == "--direct-mb")
            options.directMB = static_cast<std::uint32_t>(value);
        else if (argument == "--image-mb")
            options.drive.imageMB = static_cast<std::uint64_t>(value);
        else if (argument == "--write-bps")
            options.drive.writeBytesPerSecond = static_cast<std::uint64_t>(value);
        else if (argument == "--read-bps")
            options.drive.readBytesPerSecond = static_cast<std::uint64_t>(value);
        else
            return false;
    }
    // The casts above cut off fractions: "--streams 0.5" passes parseNumber as positive but is
    // stored as 0, and is caught here.
    return options.streams > 0 && options.kbps > 0;
}

// Block device statistics count sectors of 512 bytes whatever the device's own block size. For
// example, 204800 sectors in 2 s are 104857600 bytes, or 52428800 bytes per second before scaling
// to MB. A span of zero gives 0 instead of a division by zero.
double sectorsMBps(std::uint64_t sectors, Clock::duration elapsed)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    return seconds > 0 ? static_cast<double>(sectors) * 512.0 / layout::kBytesPerMB / seconds : 0.0;
}

// The role letter ends each name, as in VC_Cam000_TestW and VC_Cam001_TestW, which keeps the write
// test's streams apart from the read test's. The caller owns the streams, so they are destroyed
// when its test returns or throws.
std::vector<std::unique_ptr<rkCameraStream>> makeStreams(const Options& options, const std::string& root, char role)
{
    std::vector<std::unique_ptr<rkCameraStream>> streams;
    for (std::uint32_t i = 0; i < options.streams; ++i)
        streams.push_back(std::make_unique<rkCameraStream>(rkFormat("VC_Cam%03u_Test%c", i, role), root, options.kbps));
    return streams;
}

// Fills in only the direct field of both results. The write has to come first, because the read
// measures the same file; the file is then removed and the removal synced, so the stream tests get
// the space back and do not pay for it.
void directRates(const rkBenchThrottledDrive& drive, const Options& options, Result& write, Result& read)
{
    const std::string path = drive.mountPoint() + "KorvelBenchDirect.bin";
    std::fprintf(stderr, "direct I/O: %u MB written, then read ...\n", options.directMB);
    write.direct = rkBenchDirectIo::writeRate(path, options.directMB);
    read.direct = rkBenchDirectIo::readRate(path);
    fs::remove(path);
    ::sync();
}

Result writeTest(const rkBenchThrottledDrive& drive, const Options& options)
{
    Result result{"write"};
    auto streams = makeStreams(options, drive.mountPoint(), 'W');
    std::fprintf(stderr, "write test: %u stream(s) at %u kbps for %.0f s ...\n", options.streams, options.kbps,
                 options.writeSeconds);
    // The sector counters are running totals, so the device figure is the difference from this
    // snapshot, taken before the first stream starts.
    const auto before = drive.sectors();
    const Clock::time_point start = Clock::now();
    for (auto& stream : streams) stream->startWriter();
    rkBenchInterrupt::pause(options.writeSeconds);
    // Rates are taken while the streams still run and are summed, since the direct rate they are
    // held against is that of the whole drive: four streams at 5 MB/s count as 20.
    for (auto& stream : streams) result.reported += stream->getAverageWriteRate();
    result.device = sectorsMBps(drive.sectors().written - before.written, Clock::now() - start);
    // All streams are asked to stop before the first stopWriter call, so that the later ones are
    // not left running at full load while the earlier ones finish.
    for (auto& stream : streams) stream->requestStopWriter();
    for (auto& stream : streams) stream->stopWriter();
    // A failed stream would only lower the sum and look like a slow drive, so a failure ends the
    // benchmark instead.
    for (auto& stream : streams)
        if (!stream->writerFailure().empty()) throw std::runtime_error(stream->name() + ": " + stream->writerFailure());
    fs::remove_all(layout::roleFolder(layout::testDataRoot(drive.mountPoint()), layout::kWriteFolder));
    ::sync();
    return result;
}

Result readTest(const rkBenchThrottledDrive& drive, const Options& options)
{
    Result result{"read"};
    auto streams = makeStreams(options, drive.mountPoint(), 'R');
    std::fprintf(stderr, "read test: writing the read-test data ...\n");
    // The data is made before the snapshot and the clock, so preparing it is not part of the timed
    // phase. Anything but one folder made per stream ends the run.
    for (auto& stream : streams)
        if (stream->writeReadTestData(1) != 1) throw std::runtime_error("no read-test folder for " + stream->name());
    std::fprintf(stderr, "read test: %u stream(s) at %u kbps for %.0f s ...\n", options.streams, options.kbps,
                 options.readSeconds);
    const auto before = drive.sectors();
    const Clock::time_point start = Clock::now();
    for (auto& stream : streams) stream->startReader();
    rkBenchInterrupt::pause(options.readSeconds);
    for (auto& stream : streams) result.reported += stream->getAverageReadRate();
    // Only sectors read are counted here, so writes still reaching the device do not raise the
    // figure.
    result.device = sectorsMBps(drive.sectors().read - before.read, Clock::now() - start);
    for (auto& stream : streams) stream->requestStopReader();
    for (auto& stream : streams) stream->stopReader();
    for (auto& stream : streams)
        if (!stream->readerFailure().empty()) throw std::runtime_error(stream->name() + ": " + stream->readerFailure());
    return result;
}

// A zero divisor, such as a device that carried nothing, prints as nan and not as a ratio that
// could be taken for a measurement.
double ratio(double a, double b)
{
    return b > 0 ? a / b : NAN;
}

void printResults(const rkBenchThrottledDrive& drive, const Options& options, const std::vector<Result>& results)
{
    std::printf(
        "Drive %s on %s: ext4 image of %llu MB, throttled to %.1f MB/s write, %.1f MB/s read "
        "(blkio, root group)\n",
        drive.device().c_str(), drive.mountPoint().c_str(), static_cast<unsigned long long>(options.drive.imageMB),
        static_cast<double>(options.drive.writeBytesPerSecond) / layout::kBytesPerMB,
        static_cast<double>(options.drive.readBytesPerSecond) / layout::kBytesPerMB);
    std::printf("%u stream(s) at %u kbps; write test %.0f s, read test %.0f s; direct I/O %u MB in %u KB blocks\n",
                options.streams, options.kbps, options.writeSeconds, options.readSeconds, options.directMB,
                rkBenchDirectIo::kBlockBytes / 1024);
    std::printf("%-9s  %14s  %14s  %14s  %15s  %15s\n", "direction", "reported MB/s", "device MB/s", "direct MB/s",
                "reported/direct", "reported/device");
    for (const Result& result : results)
        std::printf("%-9s  %14.2f  %14.2f  %14.2f  %15.3f  %15.3f\n", result.direction, result.reported, result.device,
                    result.direct, ratio(result.reported, result.direct), ratio(result.reported, result.device));
    std::printf("device MB/s: what the loop device carried during the timed phase (/sys/block/*/stat).\n");
    if (options.cameras == 0) return;
    // The verdict plan takes its bitrate from the streams but its camera count from --cameras, so
    // a few streams can stand for a larger plan. Each direction is judged on the summed reported
    // rate, not on the device or direct one.
    rkDriveConfig plan;
    plan.applySettings(drive.mountPoint(), options.cameras, options.kbps, false);
    const double needMBps = rkStorageSpace::expectedThroughputMBps(plan);
    std::printf("A plan of %u cameras at %u kbps needs %.3f MB/s:", options.cameras, options.kbps, needMBps);
    for (const Result& result : results)
        std::printf(" %s %s", result.direction,
                    rkThroughputRun::isSufficient(needMBps, result.reported) ? "OK" : "Problem");
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseArguments(argc, argv, options)) {
        printUsage(argv[0]);
        return 2;
    }
    // Checked before anything is created, so a run without root leaves no trace. Exit status 2
    // means the run never began, 1 that it failed on the way.
    if (::geteuid() != 0) {
        std::fprintf(stderr, "%s needs root: it makes a loop device, mounts it and throttles it\n", argv[0]);
        return 2;
    }
    rkPlatformInterrupt::installStopRequests();
    try {
        // Scoped to the try block: the drive is destroyed on success and on an exception alike,
        // before the handler prints. The streams are local to the tests and so are gone before the
        // drive they write to.
        rkBenchThrottledDrive drive(options.drive);
        Result write, read;
        write.direction = "write";
        read.direction = "read";
        directRates(drive, options, write, read);
        // Each test returns a fresh Result whose direct field is 0, so only reported and device
        // are copied over; assigning the whole struct would wipe the direct rates.
        const Result writeTested = writeTest(drive, options);
        write.reported = writeTested.reported;
        write.device = writeTested.device;
        const Result readTested = readTest(drive, options);
        read.reported = readTested.reported;
        read.device = readTested.device;
        printResults(drive, options, {write, read});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
