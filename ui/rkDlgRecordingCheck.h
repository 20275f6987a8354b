#pragma once

#include "dialogs/rkControlIds.h"
#include "dialogs/rkDialogOpener.h"
#include "runs/rkRunRecord.h"
#include "ui/rkQtDialogView.h"

class rkLogicRecordingCheck;
class QAction;

// "Recording Check" in Qt: the view of rkLogicRecordingCheck, the paced recording of every camera
// of the plan with its two timers, the frame list, the three status lines and the one button.
class rkDlgRecordingCheck : public rkQtDialogView {
public:
    static constexpr int kEndTimer = rkIds::recordingCheck::kEndTimer;
    static constexpr int kTickTimer = rkIds::recordingCheck::kTickTimer;

    explicit rkDlgRecordingCheck(const rkTestSettings& settings, QWidget* parent = nullptr,
                                 const rkValidationFigures& validation = {});

    static const rkDialogTemplate& dialogTemplate();

    bool isRunning() const;
    const rkLogicRecordingCheck& check() const { return *check_; }
    // "Save Report..." lives in the context menu, not among the table's controls.
    void enable(int id, bool enabled) override;

private:
    rkLogicRecordingCheck* check_;
    QAction* saveReportAction_ = nullptr;
};
