#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "runs/rkFileCopyLines.h"
#include "runs/rkFileCopyWorker.h"
#include "ui/rkDialogTemplate.h"

class rkWorkerChannel;

// "Test Result" of the file copy test: runs the file copy worker and shows its stages, then the
// copy time and the transfer rate. The modal run always ends with QDialog::Rejected.
class rkDlgTestResultFileCopy : public rkTemplateDialog {
public:
    rkDlgTestResultFileCopy(const QString& sourceDrive, const QString& destinationDrive, std::uint32_t fileSizeMB,
                            QWidget* parent = nullptr, rkFileCopyPauses pauses = {});
    // Stops a worker that still runs; it may take up to 5 s for a worker busy in a step.
    ~rkDlgTestResultFileCopy() override;

    static const rkDialogTemplate& dialogTemplate();

    // The worker has been started and has not ended yet.
    bool isWorkerRunning() const { return worker_.isRunning(); }

protected:
    void showEvent(QShowEvent* event) override;
    void onCommand(int id) override;

private:
    void onReport(int code);
    void transferTexts();

    rkFileCopyWorker worker_;
    std::shared_ptr<rkWorkerChannel> channel_;
    rkFileCopyLines lines_;
    bool workerStarted_ = false;
};
