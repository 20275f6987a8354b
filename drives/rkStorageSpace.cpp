#include "drives/rkStorageSpace.h"

#include "drives/rkDriveConfig.h"
#include "drives/rkTestMode.h"
#include "drives/rkUtilsFileSystem.h"
#include "engine/rkStreamReserve.h"
#include "engine/rkTestDataLayout.h"
#include "common/rkUtilsFormat.h"
#include "platform/rkPlatformFileSystem.h"
#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformPath.h"

namespace rkStorageSpace {

double expectedThroughputMBps(const rkDriveConfig& config)
{
    constexpr double kOnePointOne = static_cast<double>(1.1f);
    return static_cast<double>(config.bitrateKbps()) * 0.0009765625 * static_cast<double>(config.cameraCount()) *
           kOnePointOne * 0.125;
}

int removeTestData(const rkDriveConfig& config)
{
    const std::string root = rkTestDataLayout::testDataRoot(config.driveNameText());
    rkUtilsFileSystem::deleteADirectory(root, root);
    // Only a drive without old data may be measured: nothing of the name may remain but a real,
    // empty folder of the drive's own file system.
    rkPlatformFolder drive;
    rkPlatformFolder::Entry left;
    // A drive that is not there holds no old data; the space check tells the user it is missing.
    if (!drive.openPath(config.driveNameText()) || !drive.entry(rkTestDataLayout::kRootFolder, left)) return 1;
    rkPlatformFolder folder;
    std::vector<rkPlatformFolder::Entry> entries;
    return folder.openChild(drive, rkTestDataLayout::kRootFolder, false) && folder.list(entries) && entries.empty()
               ? 1
               : -1;
}

std::size_t longestUsableRoot()
{
    const std::string stream =
        rkFormat(rkDriveConfig::kWriterNameFormat, static_cast<int>(rkDriveConfig::kMaxCameras - 1));
    const rkPlatformClock::LocalTime lastMinute{9999, 12, 5, 31, 23, 59, 59, 999};
    const std::string deepest = rkTestDataLayout::writtenFilePath(
        rkTestDataLayout::streamFolder(
            rkTestDataLayout::roleFolder(rkTestDataLayout::testDataRoot(""), rkTestDataLayout::kWriteFolder), stream),
        lastMinute, 999);
    return rkUtilsFileSystem::kMaxPathLength - deepest.size();
}

int checkStorageSpace(const rkDriveConfig& config, std::uint32_t minutes, rkTestMode mode, double& requiredMB,
                      double& availableMB)
{
    const double perMinute = expectedThroughputMBps(config) * 60.0;
    double testMB;
    if (mode == rkTestMode::write)
        testMB = static_cast<double>(minutes) * perMinute;
    else if (mode == rkTestMode::read)
        testMB = perMinute;  // the read test reads one minute of data again and again
    else
        testMB = perMinute + static_cast<double>(minutes) * perMinute;
    requiredMB = config.isIgnored() ? 0.0 : testMB + rkStreamReserve::kMB;

    availableMB = rkStorageSpace::availableMB(config.driveNameText());
    return availableMB < requiredMB ? -1 : 1;
}

double availableMB(const std::string& driveRoot)
{
    std::uint64_t freeBytes = 0;
    // Through the folder where it opens, so that a drive held for a test is asked, not whatever
    // its mount point shows by now.
    rkPlatformFolder drive;
    const bool known = drive.openPath(driveRoot) ? drive.freeBytes(freeBytes)
                                                 : rkPlatformFileSystem::freeBytesAvailable(driveRoot, freeBytes);
    return known ? static_cast<double>(freeBytes) * 9.5367431640625e-07 : 0.0;
}

}  // namespace rkStorageSpace
