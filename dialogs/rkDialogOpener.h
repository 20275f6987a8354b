#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drives/rkTestSettings.h"
#include "runs/rkPreRunOptions.h"
#include "runs/rkRunRecord.h"

class rkDriveConfig;
class rkDriveLocks;

// What the main window asks of the steps before a test (how full the drives are made), and what
// they found on each drive, for the test's report.
struct rkValidationFigures {
    rkPreRunOptions options;
    // Free and needed space, in the order the drives were checked.
    std::vector<rkRunRecord::Validation> space;
    // How full the fill made each drive, in percent of its size.
    std::map<std::string, double> percentFull;
    // What each tested drive's disks said of their health.
    rkRunRecord::HealthByDrive health;
};

// The dialogs the main window opens. A front end runs each modally around its own logic, with the
// main window as its owner, and returns once it has closed.
class rkDialogOpener {
public:
    virtual ~rkDialogOpener() = default;

    // True when the drive configuration was accepted into the target slot.
    virtual bool runDriveConfig(rkDriveConfig* targetConfig, bool editMode) = 0;
    // True when the validation ended with OK; the drives stay locked in `locks`, and `figures`
    // receives what it found on each drive.
    virtual bool runValidation(const rkTestSettings& settings, std::shared_ptr<rkDriveLocks> locks,
                               rkValidationFigures& figures) = 0;
    virtual void runTestResult(const rkTestSettings& settings, const rkValidationFigures& figures) = 0;
    // The recording check over the plan for the settings' minutes, after its validation.
    virtual void runRecordingCheck(const rkTestSettings& settings, const rkValidationFigures& figures) = 0;
    virtual void runFileCopy(const std::string& sourceDrive, const std::string& destinationDrive,
                             std::uint32_t fileSizeMB) = 0;
    virtual void runAbout() = 0;
};
