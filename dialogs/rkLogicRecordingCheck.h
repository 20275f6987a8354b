#pragma once

#include <array>
#include <vector>

#include "dialogs/rkDialogOpener.h"
#include "dialogs/rkLogicDialog.h"
#include "runs/rkRecordingRun.h"
#include "runs/rkRunRecord.h"

// "Recording Check": every camera of each drive writes its frames at camera pace for the chosen
// minutes, as `korvel-stt record` does. The run and its verdicts live in rkRecordingRun and
// rkRunVerdict; this owns the two timers, the frame list, the three status lines, the one button
// and "Save Report...", which each view offers in the dialog's context menu.
class rkLogicRecordingCheck : public rkLogicDialog {
public:
    static constexpr int kColumns = 11;
    static constexpr int kDriveColumn = 1;
    static constexpr int kResultColumn = 9;

    // `validation` is what the validation before it found, for the report.
    rkLogicRecordingCheck(rkDialogView& view, const rkTestSettings& settings,
                          const rkValidationFigures& validation = {});
    // A check that still runs has its writers stopped by the run's own destructor.
    ~rkLogicRecordingCheck() override = default;

    void onInit() override;
    void onShown() override;
    void onCommand(int id) override;
    void onTimer(int id) override;
    // However the modal run ends (Esc, close box and button all ask first), no writer outlives it.
    void onEnded() override;

    bool isRunning() const { return run_.isRunning(); }
    const rkRecordingRun& run() const { return run_; }
    // Whole once the check has ended, which is when "Save Report..." is enabled.
    const rkRunRecord& record() const { return record_; }
    // The page "Save Report..." writes: the command line's recording-check page of this check.
    std::string reportPage() const;

    static const std::array<const char*, kColumns>& columnHeadings();
    // The frame list's widths in pixels, the least each column is wide.
    static const std::array<int, kColumns>& columnWidths();
    // The cells of one drive's row: each shows its text as its tooltip, the result its reason too.
    static rkListRow cellsOf(const rkRecordingRun::Drive& drive);

private:
    void start();
    void tick();
    void endOfTest();
    void finishCheck(bool aborted);
    void askToStop();
    void showRows(const std::vector<rkRecordingRun::Drive>& drives);
    void transferTexts();

    rkRecordingRun run_;
    rkRunRecord record_;
    bool started_ = false;
    bool finished_ = false;
};
