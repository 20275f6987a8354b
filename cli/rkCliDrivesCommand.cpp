#include <cstdint>

#include "cli/rkCliCommands.h"
#include "cli/rkCliConsole.h"
#include "cli/rkCliUsageError.h"
#include "engine/rkUtilsFormat.h"
#include "platform/rkPlatformDrives.h"
#include "platform/rkPlatformFileSystem.h"

int rkCliListDrives(rkCliConsole& console)
{
    for (const auto& drive : rkPlatformDrives::driveRoots()) {
        std::uint64_t bytes = 0;
        const double freeMB = rkPlatformFileSystem::freeBytesAvailable(drive.root, bytes) ? bytes / 1048576.0 : 0.0;
        const char* type = drive.type == rkPlatformDrives::DriveType::fixed ? "fixed" : "remote";
        console.line(rkFormat("%s\t%s\t%.3f MB", drive.root.c_str(), type, freeMB));
    }
    return rkCliExitOk;
}
