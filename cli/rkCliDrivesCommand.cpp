#include <cstdint>

#include "cli/rkCliCommands.h"
#include "cli/rkCliConsole.h"
#include "cli/rkCliEscape.h"
#include "cli/rkCliUsageError.h"
#include "engine/rkUtilsFormat.h"
#include "platform/rkPlatformDrives.h"
#include "drives/rkStorageSpace.h"

int rkCliListDrives(rkCliConsole& console)
{
    for (const auto& drive : rkPlatformDrives::driveRoots()) {
        const double freeMB = rkStorageSpace::availableMB(drive.root);
        const char* type = drive.type == rkPlatformDrives::DriveType::fixed ? "fixed" : "remote";
        console.line(rkFormat("%s\t%s\t%.3f MB", rkCliEscaped(drive.root).c_str(), type, freeMB));
    }
    return rkCliExitOk;
}
