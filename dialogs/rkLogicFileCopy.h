#pragma once

#include <cstdint>
#include <string>

#include "dialogs/rkLogicWorkerDialog.h"
#include "runs/rkFileCopyLines.h"
#include "runs/rkFileCopyWorker.h"

// "Test Result" of the file copy test: runs the file copy worker and shows its stages, then the
// copy time and the transfer rate. The modal run always ends with cancel.
class rkLogicFileCopy : public rkLogicWorkerDialog<rkFileCopyWorker, rkFileCopyLines> {
public:
    rkLogicFileCopy(rkDialogView& view, rkWorkerChannel::Poster poster, const std::string& sourceDrive,
                    const std::string& destinationDrive, std::uint32_t fileSizeMB, rkFileCopyPauses pauses = {});

    void onCommand(int id) override;

protected:
    void onReport(int code) override;

private:
    std::string sourceDrive_;
    std::string destinationDrive_;
};
