#pragma once

#include <array>
#include <memory>
#include <utility>

#include "dialogs/rkLogicDialog.h"
#include "common/rkWorkerChannel.h"

// A dialog that runs one worker and shows its stages in static lines: it owns the worker and the
// channel the worker reports through, starts the worker when first shown and ignores reports once
// the modal run has ended. What a report means and what the button does stay with each dialog.
// The view supplies the poster that brings each report to the thread that shows the dialog.
template <typename Worker, typename Lines>
class rkLogicWorkerDialog : public rkLogicDialog {
public:
    // Stops a worker that still runs; it may take up to 5 s for a worker busy in a step.
    ~rkLogicWorkerDialog() override
    {
        // Closing first releases a worker that waits on a report, so that the stop cannot deadlock.
        channel_->close();
        worker_.stopWorker();
    }

    // The resource texts are never seen: every line starts blank until the first report.
    void onInit() override { transferTexts(); }
    void onShown() override
    {
        if (workerStarted_) return;
        workerStarted_ = true;
        // Its first report is handled once the view's modal loop runs.
        worker_.start(channel_);
    }
    // Once the modal run has ended, reports change nothing: a late report can neither rewrite the
    // lines nor turn the way the run ended into another.
    void onEnded() override { channel_->close(); }

    // The worker has been started and has not ended yet.
    bool isWorkerRunning() const { return worker_.isRunning(); }

protected:
    // The control of each line, in the order of the lines' texts.
    using LineControls = std::array<int, Lines::count>;

    template <typename... WorkerArgs>
    rkLogicWorkerDialog(rkDialogView& view, const LineControls& lineControls, rkWorkerChannel::Poster poster,
                        WorkerArgs&&... workerArgs)
        : rkLogicDialog(view),
          worker_(std::forward<WorkerArgs>(workerArgs)...),
          channel_(rkWorkerChannel::create([this](int code) { onReport(code); }, std::move(poster))),
          lineControls_(lineControls)
    {}

    // One report of the worker, on the view's thread, while the modal run lasts.
    virtual void onReport(int code) = 0;

    void transferTexts()
    {
        for (std::size_t i = 0; i < lineControls_.size(); ++i) view().setText(lineControls_[i], lines_.text[i]);
    }

    Worker worker_;
    Lines lines_;

private:
    std::shared_ptr<rkWorkerChannel> channel_;
    LineControls lineControls_;
    bool workerStarted_ = false;
};
