#include <cstdint>
#include <memory>

#include "cli/rkCliCommands.h"
#include "cli/rkCliConsole.h"
#include "cli/rkCliEscape.h"
#include "cli/rkCliUsageError.h"
#include "drives/rkDriveHealth.h"
#include "drives/rkStorageSpace.h"
#include "common/rkUtilsFormat.h"
#include "platform/rkPlatformBoundedCall.h"
#include "platform/rkPlatformDrives.h"
#include "platform/rkPlatformThread.h"

int rkCliListDrives(rkCliConsole& console)
{
    for (const auto& drive : rkPlatformDrives::driveRoots()) {
        const char* type = drive.type == rkPlatformDrives::DriveType::fixed ? "fixed" : "remote";
        // A network share that stopped answering holds a look at its free space without end; the
        // list goes on without it.
        auto freeMB = std::make_shared<double>(0.0);
        auto health = std::make_shared<std::string>();
        const auto result = rkPlatformBoundedCall::run(
            [freeMB, health, root = drive.root] {
                *freeMB = rkStorageSpace::availableMB(root);
                *health = rkDriveHealthReader::summaryOf(
                    rkDriveHealthReader::healthOf(root, rkDriveHealthReader::systemSmartctl()));
            },
            rkPlatformThread::kStopTimeout + rkDriveHealthReader::kTimeout);
        if (result == rkPlatformBoundedCall::Result::interrupted) return rkCliExitAborted;
        if (result == rkPlatformBoundedCall::Result::timedOut)
            console.line(rkFormat("%s\t%s\tdoes not answer", rkCliEscaped(drive.root).c_str(), type));
        else
            console.line(rkFormat("%s\t%s\t%.3f MB\t%s", rkCliEscaped(drive.root).c_str(), type, *freeMB,
                                  rkCliEscaped(*health).c_str()));
    }
    return rkCliExitOk;
}
