#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Frame records gathered in memory, so that a stream hands its file whole chunks: one write call
// for thousands of small records instead of four calls for each. The bytes are the records one
// after the other, exactly as they lie in the file.
class rkRecordBuffer {
public:
    static constexpr std::size_t kChunkBytes = 1u << 20;

    // payload (payloadSize bytes, nullptr when 0) must outlive the buffer.
    rkRecordBuffer(const std::uint8_t* payload, std::uint32_t payloadSize, std::size_t chunkBytes = kChunkBytes);

    // Appends one record; true once the buffer holds a chunk or more and should go to the file.
    bool append(std::uint8_t second, std::uint32_t milliseconds);
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return used_; }
    bool empty() const { return used_ == 0; }
    void clear() { used_ = 0; }
    std::uint32_t recordBytes() const { return recordBytes_; }

private:
    const std::uint8_t* payload_;
    std::uint32_t payloadSize_;
    std::uint32_t recordBytes_;
    std::size_t chunkBytes_;
    // Room for a chunk and one more record, made once: appending never allocates.
    std::vector<std::uint8_t> bytes_;
    std::size_t used_ = 0;
};
