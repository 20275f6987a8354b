#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The system calls the engine makes per record, and the write-behind and cache drops it makes per
// file, and nothing else: the floor that the writer and the reader are held against. Both loops return MB/s (1048576
// bytes) over the time they ran and throw std::system_error when a call fails.
namespace rkBenchBareLoops {

// Writes records into numbered files in folder, beginning the next file once one holds
// fileLimitMB, as the writer does; what is not yet on the drive stays within two chunks.
double writeLoop(const std::string& folder, std::uint32_t payloadSize, double seconds, double fileLimitMB);
// Reads the records of an existing file, starting it again at its end with its cached pages
// dropped, as the reader does.
double readLoop(const std::string& path, std::uint32_t payloadSize, double seconds);

// The same bytes in chunks of chunkBytes, one call each: the floor of a stream that gathers its
// records in memory. The write loop builds each chunk's records (stamp and payload copied) as it
// goes; the read loop counts the whole records of each chunk.
double writeChunkLoop(const std::string& folder, std::uint32_t payloadSize, double seconds, double fileLimitMB,
                      std::size_t chunkBytes);
double readChunkLoop(const std::string& path, std::uint32_t payloadSize, double seconds, std::size_t chunkBytes);

}  // namespace rkBenchBareLoops
