/*
 * Prints one tab-separated line for each drive root: its escaped name, fixed or remote, then free
 * space and a health summary. Each drive takes up to two bounded calls, the free space first.
 * Their findings come back through a shared_ptr that the lambda holds too, so a call that outlives
 * its wait still writes to live memory. A drive whose free space times out is listed as not
 * answering, and its health is not asked.
 */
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
        const auto result =
            rkPlatformBoundedCall::run([freeMB, root = drive.root] { *freeMB = rkStorageSpace::availableMB(root); },
                                       rkPlatformThread::kStopTimeout);
        // A stop request ends the whole list, while a timeout costs only this drive; lines already
        // printed stay.
        if (result == rkPlatformBoundedCall::Result::interrupted) return rkCliExitAborted;
        if (result == rkPlatformBoundedCall::Result::timedOut) {
            console.line(rkFormat("%s\t%s\tdoes not answer", rkCliEscaped(drive.root).c_str(), type));
            continue;
        }
        // smartctl has a limit of its own; the mount table is read within a stop time.
        auto health = std::make_shared<std::string>();
        const auto asked = rkPlatformBoundedCall::run(
            [health, root = drive.root] {
                *health = rkDriveHealthReader::summaryOf(
                    rkDriveHealthReader::healthOf(root, rkDriveHealthReader::systemSmartctl()));
            },
            rkPlatformThread::kStopTimeout + rkDriveHealthReader::kTimeout);
        if (asked == rkPlatformBoundedCall::Result::interrupted) return rkCliExitAborted;
        // *health may be read only when the call returned: after a timeout the abandoned call
        // could still be writing the string.
        const std::string healthText =
            asked == rkPlatformBoundedCall::Result::returned ? *health : std::string("no health data");
        console.line(rkFormat("%s\t%s\t%.3f MB\t%s", rkCliEscaped(drive.root).c_str(), type, *freeMB,
                              rkCliEscaped(healthText).c_str()));
    }
    return rkCliExitOk;
}
