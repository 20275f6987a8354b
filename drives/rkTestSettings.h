#pragma once

#include <cstdint>
#include <span>

#include "drives/rkDriveConfig.h"
#include "drives/rkTestMode.h"

// What a throughput test is asked to do, as the main window and the command line hand it to the
// validation, the timed run and their dialogs: the plan's slots (a free one among them takes no
// part), the minutes the test is planned for and its mode. The slots are borrowed: whoever passes
// them keeps them alive and in place until the test has ended.
struct rkTestSettings {
    std::span<rkDriveConfig> drives;
    std::uint32_t minutes = 1;
    rkTestMode mode = rkTestMode::write;
};
