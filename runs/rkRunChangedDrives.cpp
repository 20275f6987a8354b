/*
 * Checks the roots one after another inside a single bounded call, so one wait covers the whole
 * list, however many drives it has.
 */
#include "runs/rkRunChangedDrives.h"

#include <memory>

#include "drives/rkDriveLocks.h"
#include "platform/rkPlatformBoundedCall.h"

std::vector<std::string> rkRunChangedDrives(std::vector<std::string> drives, std::chrono::milliseconds wait)
{
    // Shared with the thread that asks: given up on, it must find all of it still there.
    struct Asking {
        std::vector<std::string> drives;
        std::vector<bool> unchanged;
    };
    auto asking = std::make_shared<Asking>();
    asking->drives = std::move(drives);
    asking->unchanged.assign(asking->drives.size(), false);
    const auto result = rkPlatformBoundedCall::run(
        [asking] {
            for (std::size_t i = 0; i < asking->drives.size(); ++i)
                asking->unchanged[i] = rkDriveLocks::heldRootUnchanged(asking->drives[i]);
        },
        wait);
    std::vector<std::string> changed;
    // After any other result the asking thread may still be writing the flags, so they are left
    // unread; the empty answer then looks the same as no drive changed.
    if (result != rkPlatformBoundedCall::Result::returned) return changed;
    for (std::size_t i = 0; i < asking->drives.size(); ++i)
        if (!asking->unchanged[i]) changed.push_back(asking->drives[i]);
    return changed;
}
