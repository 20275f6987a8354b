#include <cstdint>
#include <memory>

#include "cli/rkCliCommands.h"
#include "cli/rkCliConsole.h"
#include "cli/rkCliEscape.h"
#include "cli/rkCliUsageError.h"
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
        const auto result =
            rkPlatformBoundedCall::run([freeMB, root = drive.root] { *freeMB = rkStorageSpace::availableMB(root); },
                                       rkPlatformThread::kStopTimeout);
        if (result == rkPlatformBoundedCall::Result::interrupted) return rkCliExitAborted;
        if (result == rkPlatformBoundedCall::Result::timedOut)
            console.line(rkFormat("%s\t%s\tdoes not answer", rkCliEscaped(drive.root).c_str(), type));
        else
            console.line(rkFormat("%s\t%s\t%.3f MB", rkCliEscaped(drive.root).c_str(), type, *freeMB));
    }
    return rkCliExitOk;
}
