#pragma once

#include <QString>
#include <cstdint>

#include "runs/rkFileCopyWorker.h"
#include "ui/rkQtDialogView.h"

class rkLogicFileCopy;

// "Test Result" of the file copy test in Qt: the view of rkLogicFileCopy, which runs the file copy
// worker. The modal run always ends with QDialog::Rejected.
class rkDlgTestResultFileCopy : public rkQtDialogView {
public:
    rkDlgTestResultFileCopy(const QString& sourceDrive, const QString& destinationDrive, std::uint32_t fileSizeMB,
                            QWidget* parent = nullptr, rkFileCopyPauses pauses = {});

    static const rkDialogTemplate& dialogTemplate();

    // The worker has been started and has not ended yet.
    bool isWorkerRunning() const;

private:
    rkLogicFileCopy* copy_;
};
