#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rkPlatformFile.h"

// Frame records gathered in memory, so that a stream hands its file whole chunks: one write call
// for thousands of small records instead of four calls for each. Small records are copied one
// after the other, exactly as they lie in the file; a large payload is not copied at all: the
// buffer holds the record's header and refers to the payload, and the write gathers both, so that
// a fast drive is not held back by a copy of every byte before the one into the file.
class rkRecordBuffer {
public:
    static constexpr std::size_t kChunkBytes = 1u << 20;
    // Payloads from this size on are gathered rather than copied.
    static constexpr std::uint32_t kGatherPayloadBytes = 16u << 10;

    // payload (payloadSize bytes, nullptr when 0) must outlive the buffer.
    rkRecordBuffer(const std::uint8_t* payload, std::uint32_t payloadSize, std::size_t chunkBytes = kChunkBytes);

    // Appends one record; true once the buffer holds a chunk or more and should go to the file.
    bool append(std::uint8_t second, std::uint32_t milliseconds);
    // Writes the records gathered so far to the file, in one call where the platform can.
    void writeTo(rkPlatformFile& file) const;
    // Bytes of the records gathered so far.
    std::size_t size() const { return used_; }
    bool empty() const { return used_ == 0; }
    void clear();
    std::uint32_t recordBytes() const { return recordBytes_; }

private:
    bool gathers() const { return payloadSize_ >= kGatherPayloadBytes; }

    const std::uint8_t* payload_;
    std::uint32_t payloadSize_;
    std::uint32_t recordBytes_;
    std::size_t chunkBytes_;
    // The copied records, or the headers of gathered ones; room for a chunk and one more record,
    // made once: appending never allocates.
    std::vector<std::uint8_t> bytes_;
    std::size_t stored_ = 0;
    // Gathered: each record's header and its payload, in file order.
    std::vector<rkPlatformFile::Piece> pieces_;
    std::size_t used_ = 0;
};
