#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dialogs/rkDialogOpener.h"
#include "dialogs/rkLogicDialog.h"
#include "dialogs/rkSilentDirections.h"
#include "runs/rkRunRecord.h"
#include "runs/rkThroughputRun.h"

// "Test Result": the timed throughput test over the plan. The run logic lives in rkThroughputRun;
// this owns the two timers, the rate list, the three status lines, the one button and "Save
// Report...", which each view offers in the dialog's context menu.
class rkLogicTestResult : public rkLogicDialog {
public:
    // `validation` is what the validation before it found, for the report.
    rkLogicTestResult(rkDialogView& view, const rkTestSettings& settings, const rkValidationFigures& validation = {});
    // A test that still runs has its streams stopped by the run's own destructor.
    ~rkLogicTestResult() override = default;

    void onInit() override;
    void onShown() override;
    void onCommand(int id) override;
    void onTimer(int id) override;
    // However the modal run ends (Esc, close box and button all ask first), no stream outlives it.
    void onEnded() override;

    bool isRunning() const { return run_.isRunning(); }
    const rkThroughputRun& run() const { return run_; }
    // What the test has measured so far, for its report page; whole once the test has ended, which
    // is when "Save Report..." is enabled.
    const rkRunRecord& record() const { return record_; }
    // Rebuilds the rate list from sampled rows; each tick shows the run's own.
    void showRows(const std::vector<rkThroughputRun::Row>& rows);
    // The cells of one row: every cell shows its text as its tooltip, except where the tooltip says more.
    static rkListRow cellsOf(const rkThroughputRun::Row& row);
    // The rate list's widths in pixels, the least each column is wide.
    static const std::array<int, rkThroughputRun::kColumns>& columnWidths();

private:
    void start();
    void tick();
    void endOfTest();
    void finishTest(bool aborted);
    void askToStop();
    void transferTexts();
    // Asks where to save the report page and writes it there whole; a failure is said in a box.
    void saveReport();

    rkThroughputRun run_;
    rkRunRecord record_;
    rkSilentDirections silent_;
    bool started_ = false;
    bool finished_ = false;
};
