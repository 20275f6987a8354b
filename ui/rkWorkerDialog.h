#pragma once

#include <array>
#include <memory>
#include <utility>

#include "drives/rkWorkerChannel.h"
#include "ui/rkDialogTemplate.h"
#include "ui/rkGuiPoster.h"
#include "ui/rkStaticTexts.h"

// A dialog that runs one worker and shows its stages in static lines: it owns the worker and the
// channel the worker reports through, starts the worker when first shown and ignores reports once
// the modal run has ended. What a report means and what the button does stay with each dialog.
template <typename Worker, typename Lines>
class rkWorkerDialog : public rkTemplateDialog {
public:
    // Stops a worker that still runs; it may take up to 5 s for a worker busy in a step.
    ~rkWorkerDialog() override
    {
        // Closing first releases a worker that waits on a report, so that the stop cannot deadlock.
        channel_->close();
        worker_.stopWorker();
    }

    // The worker has been started and has not ended yet.
    bool isWorkerRunning() const { return worker_.isRunning(); }

protected:
    // The control of each line, in the order of the lines' texts.
    using LineControls = std::array<int, Lines::count>;

    template <typename... WorkerArgs>
    rkWorkerDialog(const rkDialogTemplate& dialogTemplate, const LineControls& lineControls, QWidget* parent,
                   WorkerArgs&&... workerArgs)
        : rkTemplateDialog(dialogTemplate, parent),
          worker_(std::forward<WorkerArgs>(workerArgs)...),
          channel_(rkWorkerChannel::create([this](int code) { onReport(code); }, rkGuiPoster())),
          lineControls_(lineControls)
    {
        // The resource texts are never seen: every line starts blank until the first report.
        transferTexts();
        // Once the modal run has ended, reports change nothing: a late report can neither rewrite
        // the lines nor turn the way the run ended into another.
        connect(this, &QDialog::finished, this, [this] { channel_->close(); });
    }

    void showEvent(QShowEvent* event) override
    {
        rkTemplateDialog::showEvent(event);
        if (workerStarted_) return;
        workerStarted_ = true;
        // Its first report is handled once the modal loop runs.
        worker_.start(channel_);
    }

    // One report of the worker, on the GUI thread, while the modal run lasts.
    virtual void onReport(int code) = 0;

    void transferTexts() { rkTransferTexts(*this, lineControls_, lines_.text); }

    Worker worker_;
    Lines lines_;

private:
    std::shared_ptr<rkWorkerChannel> channel_;
    LineControls lineControls_;
    bool workerStarted_ = false;
};
