// Holds the camera stream's writer against fio on the same folder: fio writes as many bytes as the
// writer did, sequentially, and its time ends with the closing fsync (--end_fsync=1), so both sides
// count the drive and not the page cache. fio runs twice: buffered in the writer's record size, and
// with direct I/O in whole pages, which is the drive's own rate; where the kernel's own writeback
// of a buffered file is slower than the drive, only the second tells how close the writer comes.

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
    double seconds = 25.0;
    std::uint32_t kbps = 102400;
};

struct FioRun {
    double wallMBps = 0.0;      // bytes over the time fio ran, start-up and fsync included
    double reportedMBps = 0.0;  // fio's own bandwidth figure
};

void printUsage(const char* program)
{
    std::fprintf(stderr, "usage: %s FOLDER [--seconds S] [--kbps K]\n", program);
}

bool parseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--seconds" || argument == "--kbps") {
            if (++i == argc) return false;
            char* end = nullptr;
            const double value = std::strtod(argv[i], &end);
            if (end == argv[i] || *end != '\0' || !std::isfinite(value) || value <= 0) return false;
            if (argument == "--seconds")
                options.seconds = value;
            else
                options.kbps = static_cast<std::uint32_t>(value);
        } else if (options.root.empty() && !argument.empty() && argument.front() != '-') {
            options.root = argument;
        } else {
            return false;
        }
    }
    if (options.root.empty() || options.kbps == 0) return false;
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

// fio's JSON report holds one job; its write "bw_bytes" is the first after the "write" object (the
// job's options carry "write" as a value too).
double fioBandwidth(const std::string& json)
{
    const auto write = json.find("\"write\" : {");
    const auto key = write == std::string::npos ? write : json.find("\"bw_bytes\"", write);
    const auto colon = key == std::string::npos ? key : json.find(':', key);
    if (colon == std::string::npos) throw std::runtime_error("no write bandwidth in fio's report");
    return std::strtod(json.c_str() + colon + 1, nullptr) / layout::kBytesPerMB;
}

// Buffered, in the writer's own blocks; or direct I/O, the drive's own rate, in blocks of whole
// pages (direct I/O takes no other).
FioRun runFio(const std::string& file, std::uint64_t blockBytes, std::uint64_t bytes, bool direct)
{
    if (direct) blockBytes = blockBytes / 4096 * 4096;
    const std::uint64_t size = bytes / blockBytes * blockBytes;
    std::string json;
    const Clock::time_point start = Clock::now();
    rkBenchCommand::require({"fio", "--name=korvel", "--filename=" + file, "--rw=write", "--ioengine=psync",
                             "--bs=" + std::to_string(blockBytes), "--size=" + std::to_string(size),
                             direct ? "--direct=1" : "--direct=0", "--end_fsync=1", "--output-format=json"},
                            &json);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return {static_cast<double>(size) / layout::kBytesPerMB / seconds, fioBandwidth(json)};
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

        std::fprintf(stderr, "writer: %u kbps for %.0f s ...\n", options.kbps, options.seconds);
        stream.startWriter();
        rkBenchInterrupt::pause(options.seconds);
        const double writer = stream.getAverageWriteRate();
        stream.stopWriter();
        if (!stream.writerFailure().empty()) throw std::runtime_error("writer: " + stream.writerFailure());
        const auto writtenBytes = static_cast<std::uint64_t>(stream.writtenGB() * 1024.0 * layout::kBytesPerMB);
        files.removeWritten();

        std::fprintf(stderr, "fio: %.0f MB in blocks of %llu bytes ...\n", writtenBytes / layout::kBytesPerMB,
                     static_cast<unsigned long long>(recordBytes));
        const FioRun buffered = runFio(files.fioFile(), recordBytes, writtenBytes, false);
        files.removeFio();
        std::fprintf(stderr, "fio: the same with direct I/O ...\n");
        const FioRun direct = runFio(files.fioFile(), recordBytes, writtenBytes, true);

        std::printf("Folder %s, %u kbps (record %llu bytes), writer %.0f s, fio the same %.0f MB\n",
                    options.root.c_str(), options.kbps, static_cast<unsigned long long>(recordBytes), options.seconds,
                    writtenBytes / layout::kBytesPerMB);
        std::printf("%-16s  %14s  %14s  %14s  %14s\n", "fio", "writer MB/s", "fio MB/s", "fio (own) MB/s",
                    "writer/fio");
        for (const auto& [name, fio] : {std::pair{"buffered", buffered}, std::pair{"direct I/O", direct}})
            std::printf("%-16s  %14.2f  %14.2f  %14.2f  %14.3f\n", name, writer, fio.wallMBps, fio.reportedMBps,
                        fio.wallMBps > 0 ? writer / fio.wallMBps : NAN);
        std::printf(
            "fio MB/s: the bytes over fio's whole run, its closing fsync included; "
            "fio (own): the bandwidth fio reports.\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
