// Holds the camera stream's writer and reader against fio on the same folder, in one run.
// Write: fio writes as many bytes as the writer did, sequentially, in the writer's own write calls
// (a chunk), into a file that grows as it is written like the writer's (no preallocation, which
// fio would otherwise do before its clock starts), and its time ends with the closing fsync
// (--end_fsync=1), so both sides count the drive and not the page cache; fio runs again with direct I/O in whole pages,
// the drive's own rate where the file system takes it (where the kernel's own writeback of a buffered file is slower
// than the drive, only that one tells how close the writer comes). Read: the reader and fio read
// the same read-test file for the same time in the reader's own read calls, fio invalidating the
// cache before it starts as the reader drops it before each pass.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "bench/rkBenchCommand.h"
#include "bench/rkBenchInterrupt.h"
#include "engine/rkCameraStream.h"
#include "engine/rkRecordBuffer.h"
#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformInterrupt.h"

namespace fs = std::filesystem;
namespace layout = rkTestDataLayout;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kWriterName = "VC_Cam000_TestW";
constexpr const char* kFioFile = "KorvelBenchFio.bin";

struct Options {
    std::string root;
    double seconds = 10.0;
    std::uint32_t kbps = 102400;
    int rounds = 3;
};

struct FioRun {
    double wallMBps = 0.0;      // bytes over the time fio ran as a process, start-up and fsync included
    double reportedMBps = 0.0;  // fio's own bandwidth figure
};

void printUsage(const char* program)
{
    std::fprintf(stderr, "usage: %s FOLDER [--seconds S] [--kbps K] [--rounds N]\n", program);
}

bool parseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--seconds" || argument == "--kbps" || argument == "--rounds") {
            if (++i == argc) return false;
            char* end = nullptr;
            const double value = std::strtod(argv[i], &end);
            if (end == argv[i] || *end != '\0' || !std::isfinite(value) || value <= 0) return false;
            if (argument == "--seconds")
                options.seconds = value;
            else if (argument == "--rounds")
                options.rounds = static_cast<int>(value);
            else
                options.kbps = static_cast<std::uint32_t>(value);
        } else if (options.root.empty() && !argument.empty() && argument.front() != '-') {
            options.root = argument;
        } else {
            return false;
        }
    }
    if (options.root.empty() || options.kbps == 0 || options.rounds < 1) return false;
    // The engine joins the drive path and its own folder names without a separator.
    if (options.root.back() != '/') options.root += '/';
    return true;
}

// The written data and fio's file go on every way out; nothing else under the folder is touched.
class BenchFiles {
public:
    explicit BenchFiles(const std::string& root) : testData_(layout::testDataRoot(root)), fio_(root + kFioFile) {}
    ~BenchFiles()
    {
        removeWritten();
        removeFio();
    }
    BenchFiles(const BenchFiles&) = delete;
    BenchFiles& operator=(const BenchFiles&) = delete;

    void removeWritten()
    {
        std::error_code ignored;
        fs::remove_all(testData_, ignored);
        ::sync();
    }
    void removeFio()
    {
        std::error_code ignored;
        fs::remove(fio_, ignored);
    }
    const std::string& fioFile() const { return fio_; }

private:
    std::string testData_;
    std::string fio_;
};

// fio's JSON report holds one job; the direction's "bw_bytes" is the first after its object (the
// job's options carry "write" and "read" as values too).
double fioBandwidth(const std::string& json, const std::string& direction)
{
    const auto object = json.find("\"" + direction + "\" : {");
    const auto key = object == std::string::npos ? object : json.find("\"bw_bytes\"", object);
    const auto colon = key == std::string::npos ? key : json.find(':', key);
    if (colon == std::string::npos) throw std::runtime_error("no " + direction + " bandwidth in fio's report");
    return std::strtod(json.c_str() + colon + 1, nullptr) / layout::kBytesPerMB;
}

// Buffered, in the writer's own blocks; or direct I/O, the drive's own rate, in blocks of whole
// pages (direct I/O takes no other).
// A file system that takes no direct I/O (tmpfs before Linux 6.6) gives no figure: NAN.
FioRun runFio(const std::string& file, std::uint64_t blockBytes, std::uint64_t bytes, bool direct)
{
    if (direct) blockBytes = blockBytes / 4096 * 4096;
    const std::uint64_t size = bytes / blockBytes * blockBytes;
    std::string json;
    const Clock::time_point start = Clock::now();
    const int status = rkBenchCommand::run(
        {"fio", "--name=korvel", "--filename=" + file, "--rw=write", "--ioengine=psync",
         "--bs=" + std::to_string(blockBytes), "--size=" + std::to_string(size), direct ? "--direct=1" : "--direct=0",
         "--fallocate=none", "--end_fsync=1", "--output-format=json"},
        &json);
    if (status != 0) {
        if (direct) return {NAN, NAN};
        throw std::runtime_error("fio failed");
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return {static_cast<double>(size) / layout::kBytesPerMB / seconds, fioBandwidth(json, "write")};
}

// Reads the file over and over for that long, buffered, in blocks of blockBytes.
FioRun runFioRead(const std::string& file, std::uint64_t blockBytes, double seconds)
{
    std::string json;
    rkBenchCommand::require(
        {"fio", "--name=korvel", "--filename=" + file, "--rw=read", "--ioengine=psync",
         "--bs=" + std::to_string(blockBytes), "--direct=0", "--invalidate=1", "--time_based",
         "--runtime=" + std::to_string(static_cast<int>(std::ceil(seconds))), "--output-format=json"},
        &json);
    const double bandwidth = fioBandwidth(json, "read");
    return {bandwidth, bandwidth};
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseArguments(argc, argv, options)) {
        printUsage(argv[0]);
        return 2;
    }
    std::error_code error;
    if (!fs::is_directory(options.root, error)) {
        std::fprintf(stderr, "%s is not a folder\n", options.root.c_str());
        return 2;
    }
    rkPlatformInterrupt::installStopRequests();
    try {
        BenchFiles files(options.root);
        rkCameraStream stream(kWriterName, options.root, options.kbps);
        const std::uint64_t recordBytes = rkCameraStream::payloadSize(options.kbps) + layout::kHeaderBytes;
        // The writer hands its file a chunk per call, whole records: fio writes in calls of that size.
        const std::uint64_t callBytes = (rkRecordBuffer::kChunkBytes + recordBytes - 1) / recordBytes * recordBytes;
        const auto best = [](FioRun& kept, const FioRun& run) {
            kept.wallMBps = std::fmax(kept.wallMBps, run.wallMBps);
            kept.reportedMBps = std::fmax(kept.reportedMBps, run.reportedMBps);
        };

        // Rounds alternate between the sides, and each side keeps its best, so that a moment when
        // the machine is busy with something else falls on one round and not on one side.
        double writer = 0.0, reader = 0.0;
        FioRun buffered, direct, read;
        std::uint64_t writtenBytes = 0;
        for (int round = 1; round <= options.rounds; ++round) {
            std::fprintf(stderr, "round %d: writer, %u kbps for %.0f s ...\n", round, options.kbps, options.seconds);
            stream.startWriter();
            rkBenchInterrupt::pause(options.seconds);
            writer = std::fmax(writer, stream.getAverageWriteRate());
            stream.stopWriter();
            if (!stream.writerFailure().empty()) throw std::runtime_error("writer: " + stream.writerFailure());
            writtenBytes = static_cast<std::uint64_t>(stream.writtenGB() * 1024.0 * layout::kBytesPerMB);
            files.removeWritten();

            std::fprintf(stderr, "round %d: fio, %.0f MB in blocks of %llu bytes, buffered and direct ...\n", round,
                         writtenBytes / layout::kBytesPerMB, static_cast<unsigned long long>(callBytes));
            best(buffered, runFio(files.fioFile(), callBytes, writtenBytes, false));
            files.removeFio();
            best(direct, runFio(files.fioFile(), callBytes, writtenBytes, true));
            files.removeFio();

            std::fprintf(stderr, "round %d: reader, then fio on the same file, %.0f s each ...\n", round,
                         options.seconds);
            if (stream.writeReadTestData(1) != 1) throw std::runtime_error("cannot make the read-test file");
            ::sync();
            stream.startReader();
            rkBenchInterrupt::pause(options.seconds);
            reader = std::fmax(reader, stream.getAverageReadRate());
            stream.stopReader();
            if (!stream.readerFailure().empty()) throw std::runtime_error("reader: " + stream.readerFailure());
            best(read, runFioRead(layout::readTestFilePath(options.root, kWriterName), rkRecordBuffer::kChunkBytes,
                                  options.seconds));
            files.removeWritten();
        }

        std::printf("Folder %s, %u kbps (record %llu bytes), best of %d rounds of %.0f s a side\n",
                    options.root.c_str(), options.kbps, static_cast<unsigned long long>(recordBytes), options.rounds,
                    options.seconds);
        std::printf("%-22s  %12s  %14s  %12s  %10s\n", "side", "korvel MB/s", "fio (own) MB/s", "fio wall MB/s",
                    "korvel/fio");
        const auto row = [](const char* name, double ours, const FioRun& fio) {
            std::printf("%-22s  %12.2f  %14.2f  %12.2f  %10.3f\n", name, ours, fio.reportedMBps, fio.wallMBps,
                        fio.reportedMBps > 0 ? ours / fio.reportedMBps : NAN);
        };
        row("write, fio buffered", writer, buffered);
        row("write, fio direct I/O", writer, direct);
        row("read, fio buffered", reader, read);
        std::printf(
            "korvel/fio: against fio's own bandwidth, which leaves out fio's start and end; fio wall: the "
            "bytes over fio's whole run as a process, its closing fsync included (writes only). Goal: 0.95 "
            "or more against buffered fio.\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
