#include "runs/rkPreRunClean.h"

#include <memory>

#include "drives/rkDriveConfig.h"
#include "drives/rkDriveLocks.h"
#include "drives/rkStorageSpace.h"
#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformBoundedCall.h"
#include "platform/rkPlatformFolder.h"
#include "runs/rkPreRunRules.h"

namespace {

using Cleaned = rkPreRunClean::Cleaned;

// Holds the drive as a test does, so that no test starts on it meanwhile and none that runs loses
// its data. Shared with the call's thread: one given up on keeps the drive until the program ends.
struct Cleaning {
    explicit Cleaning(std::string driveRoot) : root(std::move(driveRoot)) {}

    void operator()()
    {
        if (!locks.lock(root)) {
            outcome = Cleaned::inUse;
            return;
        }
        if (!locks.unchanged(root)) {
            outcome = Cleaned::changed;
            return;
        }
        rkPlatformFolder drive;
        rkPlatformFolder::Entry found;
        if (!drive.openPath(root) || !drive.entry(rkTestDataLayout::kRootFolder, found)) {
            outcome = Cleaned::nothing;
            return;
        }
        rkDriveConfig config;
        config.applySettings(root, rkDriveConfig::kDefaultCameras, rkDriveConfig::kDefaultBitrateKbps, false);
        outcome = rkStorageSpace::removeTestData(config) > 0 ? Cleaned::removed : Cleaned::stays;
    }

    const std::string root;
    rkDriveLocks locks;
    Cleaned outcome = Cleaned::stays;
};

}  // namespace

namespace rkPreRunClean {

Cleaned clean(const std::string& root)
{
    auto cleaning = std::make_shared<Cleaning>(root);
    switch (rkPlatformBoundedCall::runBeating([cleaning] { (*cleaning)(); }, rkPreRunRules::kStallTimeout,
                                              rkPreRunRules::interruptWaitLeft)) {
        case rkPlatformBoundedCall::Result::returned:
            return cleaning->outcome;
        case rkPlatformBoundedCall::Result::interrupted:
            return Cleaned::interrupted;
        case rkPlatformBoundedCall::Result::timedOut:
            break;
    }
    return Cleaned::stalled;
}

}  // namespace rkPreRunClean
