#pragma once

#include <cstdint>

// The test modes: the main window offers the first two; the command line offers all three.
enum rkTestMode : std::int32_t {
    rkTestModeWrite = 0,
    rkTestModeRead = 1,
    rkTestModeWriteAndRead = 2,
};

inline bool rkModeMeasuresWrite(std::int32_t mode) { return mode == rkTestModeWrite || mode == rkTestModeWriteAndRead; }
inline bool rkModeMeasuresRead(std::int32_t mode) { return mode == rkTestModeRead || mode == rkTestModeWriteAndRead; }
