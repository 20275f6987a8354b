/*
 * Measures sequential transfer rates of a file opened with O_DIRECT. Both functions take an
 * aligned block from alignedBlock, open the file through Descriptor, and move one block per turn
 * at an explicit offset until the size or the end of the file is reached. Each turn first calls
 * rkBenchInterrupt::check, whose exception releases block and file on the way out.
 */
#include "bench/rkBenchDirectIo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "bench/rkBenchInterrupt.h"

namespace rkBenchDirectIo {

namespace {

using Clock = std::chrono::steady_clock;
// Covers the logical block size of any drive and the page size.
constexpr std::size_t kAlignment = 4096;

// Reads errno itself, so it has to be called straight after the failed call.
[[noreturn]] void failErrno(const char* what, const std::string& path)
{
    throw std::system_error(errno, std::generic_category(), std::string(what) + " " + path);
}

// Memory from posix_memalign has to go back through free, not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

std::unique_ptr<unsigned char, FreeDeleter> alignedBlock()
{
    void* block = nullptr;
    if (::posix_memalign(&block, kAlignment, kBlockBytes) != 0) throw std::bad_alloc();
    auto bytes = static_cast<unsigned char*>(block);
    // Not all zero, so that nothing below can store the block as a hole.
    for (std::uint32_t i = 0; i < kBlockBytes; ++i) bytes[i] = static_cast<unsigned char>(i * 131 + 7);
    return std::unique_ptr<unsigned char, FreeDeleter>(bytes);
}

class Descriptor {
public:
    Descriptor(const std::string& path, int flags)
    {
        do {
            fd_ = ::open(path.c_str(), flags | O_DIRECT | O_CLOEXEC, 0600);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) failErrno("open (O_DIRECT)", path);
    }
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_ = -1;
};

double rateMBps(std::uint64_t bytes, Clock::duration elapsed)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    return seconds > 0 ? static_cast<double>(bytes) / 1048576.0 / seconds : 0.0;
}

}  // namespace

double writeRate(const std::string& path, std::uint32_t megabytes)
{
    const auto block = alignedBlock();
    Descriptor file(path, O_WRONLY | O_CREAT | O_TRUNC);
    // Widened before the shift, since 4096 megabytes is already 4294967296 bytes, one more than 32
    // bits hold. The total is a multiple of kBlockBytes, so the last block ends exactly on it.
    const std::uint64_t total = static_cast<std::uint64_t>(megabytes) << 20;
    const Clock::time_point start = Clock::now();
    for (std::uint64_t done = 0; done < total;) {
        rkBenchInterrupt::check();
        const ssize_t written = ::pwrite(file.get(), block.get(), kBlockBytes, static_cast<off_t>(done));
        // Nothing was written, so done stays put and the same offset is tried again, after another
        // look for a stop request.
        if (written < 0 && errno == EINTR) continue;
        if (written != static_cast<ssize_t>(kBlockBytes)) failErrno("write", path);
        done += kBlockBytes;
    }
    // Stands before the final clock reading, so its time lowers the rate.
    if (::fdatasync(file.get()) != 0) failErrno("fdatasync", path);
    return rateMBps(total, Clock::now() - start);
}

double readRate(const std::string& path)
{
    const auto block = alignedBlock();
    Descriptor file(path, O_RDONLY);
    std::uint64_t total = 0;
    const Clock::time_point start = Clock::now();
    for (;;) {
        rkBenchInterrupt::check();
        const ssize_t got = ::pread(file.get(), block.get(), kBlockBytes, static_cast<off_t>(total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failErrno("read", path);
        if (got == 0) break;
        // total is both the byte count and the next offset, so it moves by what was really read.
        total += static_cast<std::uint64_t>(got);
    }
    return rateMBps(total, Clock::now() - start);
}

}  // namespace rkBenchDirectIo
