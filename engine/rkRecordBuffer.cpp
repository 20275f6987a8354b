/*
 * Collects frame records until a chunk is full, either as copies or as headers paired with
 * pointers to the shared payload. The caller must write and clear once append returns true,
 * because the room is fixed at construction.
 */
#include "engine/rkRecordBuffer.h"

#include "engine/rkTestDataLayout.h"

namespace layout = rkTestDataLayout;

rkRecordBuffer::rkRecordBuffer(const std::uint8_t* payload, std::uint32_t payloadSize, std::size_t chunkBytes)
    : payload_(payload),
      payloadSize_(payloadSize),
      recordBytes_(layout::kHeaderBytes + payloadSize),
      chunkBytes_(chunkBytes)
{
    if (gathers()) {
        // Enough records to reach the chunk: with 30-byte records and a chunk of 100, four make
        // 120. The pieces point into bytes_, so it must not be resized afterwards.
        const std::size_t records = chunkBytes / recordBytes_ + 1;
        bytes_.resize(records * layout::kHeaderBytes);
        pieces_.reserve(2 * records);
    } else {
        bytes_.resize(chunkBytes + recordBytes_);
    }
}

bool rkRecordBuffer::append(std::uint8_t second, std::uint32_t milliseconds)
{
    std::uint8_t* at = bytes_.data() + stored_;
    if (gathers()) {
        layout::putHeader(at, second, milliseconds, payloadSize_);
        pieces_.push_back({at, layout::kHeaderBytes});
        pieces_.push_back({payload_, payloadSize_});
        stored_ += layout::kHeaderBytes;
    } else {
        layout::putRecord(at, second, milliseconds, payload_, payloadSize_);
        stored_ += recordBytes_;
    }
    used_ += recordBytes_;
    return used_ >= chunkBytes_;
}

void rkRecordBuffer::writeTo(rkPlatformFile& file) const
{
    if (gathers())
        file.write(pieces_.data(), pieces_.size());
    else
        file.write(bytes_.data(), used_);
}

void rkRecordBuffer::clear()
{
    used_ = stored_ = 0;
    pieces_.clear();
}
