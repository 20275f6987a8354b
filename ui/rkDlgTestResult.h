#pragma once

#include <cstdint>
#include <vector>

#include "runs/rkRunRecord.h"
#include "runs/rkThroughputRun.h"
#include "ui/rkDialogTemplate.h"

class rkDriveConfig;
class QAction;
class QTreeWidget;
class QTreeWidgetItem;

// "Test Result": the timed throughput test over the plan. The run logic lives in rkThroughputRun;
// this dialog owns the two timers, the rate list, the three status lines and the one button.
class rkDlgTestResult : public rkTemplateDialog {
public:
    static constexpr int kEndTimer = 207;
    static constexpr int kTickTimer = 208;

    rkDlgTestResult(rkDriveConfig* configs, std::uint32_t configCount, std::uint32_t minutes, std::int32_t mode,
                    QWidget* parent = nullptr);
    // A test that still runs has its streams stopped by the run's own destructor.
    ~rkDlgTestResult() override = default;

    static const rkDialogTemplate& dialogTemplate();

    bool isRunning() const { return run_.isRunning(); }
    // What the test has measured so far, for its report page.
    const rkRunRecord& record() const { return record_; }
    // Rebuilds the rate list from sampled rows; each tick shows the run's own.
    void showRows(const std::vector<rkThroughputRun::Row>& rows);

protected:
    void showEvent(QShowEvent* event) override;
    void onCommand(int id) override;
    void onTimer(int id) override;

private:
    void setUpRateList();
    void start();
    void refreshRows();
    static void showDirectionDetails(QTreeWidgetItem* item, const rkThroughputRun::Direction& direction,
                                     int averageColumn, int resultColumn);
    void tick();
    void endOfTest();
    void finishTest(bool aborted);
    void askToStop();
    void transferTexts();
    QTreeWidget* rateList() const;
    void saveReport();

    rkThroughputRun run_;
    rkRunRecord record_;
    QAction* saveReportAction_ = nullptr;
    bool started_ = false;
};
