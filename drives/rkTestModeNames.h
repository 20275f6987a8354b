#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drives/rkTestMode.h"

// The words each test mode goes by, kept together so that what one part writes another reads back.
namespace rkTestModeNames {

// The word of the command line's --mode and of a report's "mode" field: "write", "read", "both".
const char* key(rkTestMode mode);
std::optional<rkTestMode> fromKey(std::string_view key);
// Every key, in the order of the modes.
std::vector<std::string> keys();

// The mode as the report pages name it: "Write", "Read", "Write and read".
const char* name(rkTestMode mode);

// The main window's entries for the modes ("Data Write Test", "Data Read Test", "Data Write and
// Read Test"), in the order of the modes, and the mode of an entry.
std::vector<std::string> choices();
std::optional<rkTestMode> fromChoice(std::string_view choice);
// The main window's entry for the recording check (`korvel-stt record`), offered after the modes.
inline constexpr const char* kRecordingCheckChoice = "Recording Check";

}  // namespace rkTestModeNames
