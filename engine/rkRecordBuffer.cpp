#include "engine/rkRecordBuffer.h"

#include "engine/rkTestDataLayout.h"

rkRecordBuffer::rkRecordBuffer(const std::uint8_t* payload, std::uint32_t payloadSize, std::size_t chunkBytes)
    : payload_(payload),
      payloadSize_(payloadSize),
      recordBytes_(rkTestDataLayout::kHeaderBytes + payloadSize),
      chunkBytes_(chunkBytes),
      bytes_(chunkBytes + recordBytes_)
{}

bool rkRecordBuffer::append(std::uint8_t second, std::uint32_t milliseconds)
{
    rkTestDataLayout::putRecord(bytes_.data() + used_, second, milliseconds, payload_, payloadSize_);
    used_ += recordBytes_;
    return used_ >= chunkBytes_;
}
