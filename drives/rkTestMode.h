#pragma once

#include <cstdint>

// The test modes, which the main window and the command line both offer. A mode is the same 32-bit
// number wherever it is kept or passed on.
enum class rkTestMode : std::int32_t {
    write = 0,
    read = 1,
    writeAndRead = 2,
};

inline bool rkModeMeasuresWrite(rkTestMode mode)
{
    return mode == rkTestMode::write || mode == rkTestMode::writeAndRead;
}
inline bool rkModeMeasuresRead(rkTestMode mode)
{
    return mode == rkTestMode::read || mode == rkTestMode::writeAndRead;
}
