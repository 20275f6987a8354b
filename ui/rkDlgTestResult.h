#pragma once

#include <vector>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkDialogOpener.h"
#include "runs/rkRunRecord.h"
#include "runs/rkThroughputRun.h"
#include "ui/rkQtDialogView.h"

class rkLogicTestResult;
class QAction;

// "Test Result" in Qt: the view of rkLogicTestResult, the timed throughput test over the plan with
// its two timers, the rate list, the three status lines and the one button.
class rkDlgTestResult : public rkQtDialogView {
public:
    static constexpr int kEndTimer = rkIds::testResult::kEndTimer;
    static constexpr int kTickTimer = rkIds::testResult::kTickTimer;

    explicit rkDlgTestResult(const rkTestSettings& settings, QWidget* parent = nullptr,
                             const rkValidationFigures& validation = {});
    // A test that still runs has its streams stopped by the run's own destructor.
    ~rkDlgTestResult() override = default;

    static const rkDialogTemplate& dialogTemplate();

    bool isRunning() const;
    // What the test has measured so far, for its report page.
    const rkRunRecord& record() const;
    // "Save Report..." lives in the context menu, not among the table's controls.
    void enable(int id, bool enabled) override;
    // Rebuilds the rate list from sampled rows; each tick shows the run's own.
    void showRows(const std::vector<rkThroughputRun::Row>& rows);

private:
    rkLogicTestResult* test_;
    QAction* saveReportAction_ = nullptr;
};
