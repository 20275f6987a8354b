#pragma once

#include <QString>
#include <cstdint>

#include "runs/rkFileCopyLines.h"
#include "runs/rkFileCopyWorker.h"
#include "ui/rkWorkerDialog.h"

// "Test Result" of the file copy test: runs the file copy worker and shows its stages, then the
// copy time and the transfer rate. The modal run always ends with QDialog::Rejected.
class rkDlgTestResultFileCopy : public rkWorkerDialog<rkFileCopyWorker, rkFileCopyLines> {
public:
    rkDlgTestResultFileCopy(const QString& sourceDrive, const QString& destinationDrive, std::uint32_t fileSizeMB,
                            QWidget* parent = nullptr, rkFileCopyPauses pauses = {});

    static const rkDialogTemplate& dialogTemplate();

protected:
    void onCommand(int id) override;
    void onReport(int code) override;
};
