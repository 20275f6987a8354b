// Measures the camera stream's writer and reader against bare loops of the same system calls on
// the same folder, and reports the ratio: the engine's own cost, with the drive factored out.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "bench/rkBenchBareLoops.h"
#include "engine/rkCameraStream.h"
#include "engine/rkRecordBuffer.h"
#include "engine/rkTestDataLayout.h"

namespace fs = std::filesystem;
namespace layout = rkTestDataLayout;

namespace {

// Low bitrates are where the cost per record shows; 2048 kbps is where the drive begins to count.
constexpr std::uint32_t kBitratesKbps[] = {32, 128, 512, 2048};
// Alternating rounds and keeping the best of each side damps noise from other load on the machine.
constexpr int kRounds = 2;
constexpr double kDefaultSeconds = 3.0;
constexpr const char* kWriterName = "VC_Cam000_TestW";
constexpr const char* kReaderName = "VC_Cam000_TestR";
constexpr const char* kBareFolder = "KorvelBenchBareLoop";

struct Options {
    std::string root;
    double seconds = kDefaultSeconds;
};

struct Row {
    std::uint32_t kbps = 0;
    const char* direction = "";
    double ours = 0.0;
    double bare = 0.0;         // one call per field of every record
    double bareChunked = 0.0;  // the same bytes in chunks of the stream's size
};

void printUsage(const char* program)
{
    std::fprintf(stderr, "usage: %s FOLDER [--seconds S]\n", program);
}

bool parseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--seconds") {
            if (++i == argc) return false;
            char* end = nullptr;
            options.seconds = std::strtod(argv[i], &end);
            if (end == argv[i] || *end != '\0' || !std::isfinite(options.seconds) || options.seconds <= 0) return false;
        } else if (options.root.empty() && !argument.empty() && argument.front() != '-') {
            options.root = argument;
        } else {
            return false;
        }
    }
    if (options.root.empty()) return false;
    // The engine joins the drive path and its own folder names without a separator.
    if (options.root.back() != '/') options.root += '/';
    return true;
}

void pause(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void removeTree(const std::string& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// The two folders the benchmark makes under the drive. Removed on every way out, so that a failed
// run leaves nothing of its own behind and touches nothing else there.
class BenchFolders {
public:
    explicit BenchFolders(const std::string& root) : testData_(layout::testDataRoot(root)), bare_(root + kBareFolder) {}
    ~BenchFolders()
    {
        removeTree(testData_);
        removeTree(bare_);
    }
    BenchFolders(const BenchFolders&) = delete;
    BenchFolders& operator=(const BenchFolders&) = delete;

    const std::string& prepareBare()
    {
        fs::create_directory(bare_);
        return bare_;
    }
    // Each write measurement starts on an emptied folder with nothing left to write back, so that
    // neither side pays for the data of the one before it.
    void dropWrittenData()
    {
        removeTree(layout::roleFolder(testData_, layout::kWriteFolder));
        removeTree(bare_);
        ::sync();
    }

private:
    std::string testData_;
    std::string bare_;
};

// The engine makes its calls from a thread of its own, and so must the bare loops: with a second
// thread sharing the descriptor table, every read(2) and write(2) takes the file's position lock
// and a reference on the file, which a process of one thread skips. Measured on the main thread,
// the floor would be lower than any worker thread can reach, the engine's included.
double onWorkerThread(const std::function<double()>& loop)
{
    double rate = 0.0;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            rate = loop();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure) std::rethrow_exception(failure);
    return rate;
}

double writerRate(rkCameraStream& stream, double seconds)
{
    stream.startWriter();
    pause(seconds);
    const double rate = stream.getAverageWriteRate();
    stream.stopWriter();
    return rate;
}

double readerRate(rkCameraStream& stream, double seconds)
{
    stream.startReader();
    pause(seconds);
    const double rate = stream.getAverageReadRate();
    stream.stopReader();
    return rate;
}

Row measureWrite(std::uint32_t kbps, const Options& options, BenchFolders& folders)
{
    Row row{kbps, "write"};
    rkCameraStream stream(kWriterName, options.root, kbps);
    for (int round = 0; round < kRounds; ++round) {
        row.ours = std::max(row.ours, writerRate(stream, options.seconds));
        folders.dropWrittenData();
        const std::string& bareFolder = folders.prepareBare();
        row.bare = std::max(row.bare, onWorkerThread([&] {
                                return rkBenchBareLoops::writeLoop(bareFolder, rkCameraStream::payloadSize(kbps),
                                                                   options.seconds, rkCameraStream::kFileLimitMB);
                            }));
        folders.dropWrittenData();
        const std::string& chunkFolder = folders.prepareBare();
        row.bareChunked = std::max(row.bareChunked, onWorkerThread([&] {
                                       return rkBenchBareLoops::writeChunkLoop(
                                           chunkFolder, rkCameraStream::payloadSize(kbps), options.seconds,
                                           rkCameraStream::kFileLimitMB, rkRecordBuffer::kChunkBytes);
                                   }));
        folders.dropWrittenData();
    }
    return row;
}

Row measureRead(std::uint32_t kbps, const Options& options)
{
    Row row{kbps, "read"};
    rkCameraStream stream(kReaderName, options.root, kbps);
    if (stream.writeReadTestData(1) != 1)
        throw std::runtime_error("cannot make the read-test folder under " + options.root);
    // Write-back of the fresh file would otherwise fall into whichever side runs first.
    ::sync();
    const std::string path = layout::readTestFilePath(options.root, kReaderName);
    for (int round = 0; round < kRounds; ++round) {
        row.ours = std::max(row.ours, readerRate(stream, options.seconds));
        row.bare =
            std::max(row.bare, onWorkerThread([&] {
                         return rkBenchBareLoops::readLoop(path, rkCameraStream::payloadSize(kbps), options.seconds);
                     }));
        row.bareChunked =
            std::max(row.bareChunked, onWorkerThread([&] {
                         return rkBenchBareLoops::readChunkLoop(path, rkCameraStream::payloadSize(kbps),
                                                                options.seconds, rkRecordBuffer::kChunkBytes);
                     }));
    }
    return row;
}

void printTable(const std::vector<Row>& rows, const Options& options)
{
    std::printf("Folder %s, best of %d alternating rounds of %.1f s per side\n", options.root.c_str(), kRounds,
                options.seconds);
    std::printf("%12s  %-9s  %10s  %14s  %15s  %15s  %13s  %16s\n", "bitrate kbps", "direction", "ours MB/s",
                "ours records/s", "per-record MB/s", "chunked MB/s", "ours/chunked", "ours/per-record");
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : NAN; };
    for (const Row& row : rows) {
        const double recordBytes = layout::kHeaderBytes + rkCameraStream::payloadSize(row.kbps);
        std::printf("%12u  %-9s  %10.2f  %14.0f  %15.2f  %15.2f  %13.3f  %16.3f\n", row.kbps, row.direction, row.ours,
                    row.ours * layout::kBytesPerMB / recordBytes, row.bare, row.bareChunked,
                    ratio(row.ours, row.bareChunked), ratio(row.ours, row.bare));
    }
    std::printf(
        "Note: every side writes behind in the same chunks and reads every pass from the drive, on the "
        "same folder and the same file; per-record is one call per field of every record, chunked the "
        "same bytes in %zu KB calls.\n",
        rkRecordBuffer::kChunkBytes / 1024);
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

    std::vector<Row> rows;
    try {
        BenchFolders folders(options.root);
        for (const std::uint32_t kbps : kBitratesKbps) {
            std::fprintf(stderr, "%u kbps ...\n", kbps);
            rows.push_back(measureWrite(kbps, options, folders));
            rows.push_back(measureRead(kbps, options));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    printTable(rows, options);
    return 0;
}
