#pragma once

#include <cstdint>
#include <string>

// What the drive itself carries, with the page cache out of the way: sequential O_DIRECT transfers
// of aligned blocks, one at a time. Rates are MB/s (1048576 bytes); failures throw
// std::system_error.
namespace rkBenchDirectIo {

inline constexpr std::uint32_t kBlockBytes = 1u << 20;

// Writes a new file of `megabytes`, the closing fdatasync (the file's allocation) included.
double writeRate(const std::string& path, std::uint32_t megabytes);
// Reads the whole file once.
double readRate(const std::string& path);

}  // namespace rkBenchDirectIo
