#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drives/rkDriveConfig.h"

// One --drive argument: ROOT[,cameras=N][,bitrate=KBPS][,days=D][,ignore], with the drive
// configuration dialog's defaults and ranges. A comma in ROOT is written as two ("/srv/a,,b").
struct rkCliDriveArgument {
    std::string root;  // with the trailing separator
    std::uint32_t cameras = rkDriveConfig::kDefaultCameras;
    std::uint32_t bitrateKbps = rkDriveConfig::kDefaultBitrateKbps;
    bool ignore = false;
    std::uint32_t retentionDays = 0;  // 0: no retention asked

    // Throws rkCliUsageError naming the argument and what is allowed.
    static rkCliDriveArgument parse(const std::string& text);
};

// An unsigned decimal within an inclusive range, refused with the desktop dialogs' texts ("Enter a
// positive integer.", "Enter an integer between LOW and HIGH.").
std::uint32_t rkCliParseUnsigned(const std::string& text, std::uint32_t low, std::uint32_t high,
                                 const std::string& argument);

// Refuses roots that do not exist as folders and the same folder given twice.
void rkCliCheckDriveRoots(const std::vector<rkCliDriveArgument>& drives);
// The folder as a drive root, or a usage error.
std::string rkCliExistingRoot(const std::string& path, const std::string& argument);
