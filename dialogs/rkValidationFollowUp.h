#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/rkWorkerChannel.h"
#include "dialogs/rkDialogOpener.h"
#include "drives/rkDriveHealth.h"
#include "drives/rkTestSettings.h"
#include "platform/rkPlatformThread.h"
#include "runs/rkPreRunFailure.h"

// The steps of the pre-run service that follow a validation in the desktop programs: the fill the
// main window asked for, then each tested drive's disk health. They run on a thread of their own,
// so that the dialog's window never waits on a drive, and tell the dialog through a channel as the
// validation worker does; each is bounded by the service's own rules (the fill by its stall time,
// the health read by smartctl's time limit).
class rkValidationFollowUp {
public:
    enum Code { kChanged = 1, kEnded = 2 };

    // What the dialog shows of the two steps: a title and a detail line for the fill, one line for
    // the health. Empty until a step begins.
    struct Lines {
        std::string fillTitle;
        std::string fillDetail;
        std::string health;
    };
    // What the steps found, read once they have ended.
    struct Found {
        rkPreRunOutcome outcome = rkPreRunOutcome::failed;
        rkPreRunFailure failure;
        std::map<std::string, double> percentFull;
        rkRunRecord::HealthByDrive health;
    };

    // Takes copies of everything: a thread held by a drive that does not answer is left to end on
    // its own and must reach nothing of the dialog's.
    rkValidationFollowUp(const rkTestSettings& settings, const rkValidationFigures& validation,
                         rkSmartctlCall smartctl);
    // Stops a thread that still runs, waiting for it at most the service's interrupt wait.
    ~rkValidationFollowUp();
    rkValidationFollowUp(const rkValidationFollowUp&) = delete;
    rkValidationFollowUp& operator=(const rkValidationFollowUp&) = delete;

    // False when no thread could be started.
    bool start(std::shared_ptr<rkWorkerChannel> channel);
    void stop();

    Lines lines() const;
    Found found() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    rkPlatformThread thread_;
};
