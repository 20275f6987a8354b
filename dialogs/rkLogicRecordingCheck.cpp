#include "dialogs/rkLogicRecordingCheck.h"

#include <algorithm>
#include <optional>

#include "common/rkUtilsFormat.h"
#include "dialogs/rkControlIds.h"
#include "dialogs/rkTestDialogSteps.h"
#include "platform/rkPlatformThread.h"
#include "reports/rkRecordingReport.h"
#include "runs/rkRunOutcome.h"
#include "runs/rkRunVerdict.h"
#include "runs/rkThroughputRun.h"

namespace {

namespace ids = rkIds::recordingCheck;

// The check the command line runs by default, for the minutes chosen.
rkRecordingRun::Settings settingsFor(std::uint32_t minutes)
{
    rkRecordingRun::Settings settings;
    settings.seconds = minutes * 60;
    return settings;
}

rkListCell cell(const std::string& text)
{
    return {text, text};
}

std::string milliseconds(double value)
{
    return rkFormat("%.3f ms", value);
}

// Why a drive is "Problem": its recording's reason and its playback's, as the report pages give them.
std::string reasonOf(const rkRecordingRun::Drive& drive)
{
    std::string reason = drive.reason;
    if (!drive.playback.ok) reason += (reason.empty() ? "" : "; ") + std::string("playback: ") + drive.playback.reason;
    return reason;
}

}  // namespace

rkLogicRecordingCheck::rkLogicRecordingCheck(rkDialogView& view, const rkTestSettings& settings,
                                             const rkValidationFigures& validation)
    : rkLogicDialog(view),
      run_(settings.drives, settingsFor(settings.minutes)),
      // The space check before it was the write test's: paced writing never writes more than the
      // cameras' need.
      record_(rkTestMode::write, settings.minutes, settings.minutes * 60)
{
    // Validation has just left each drive as the timed phase finds it.
    record_.notePlan(settings.drives);
    for (const rkRunRecord::Validation& figure : validation.space)
        record_.addValidation(figure.drive, figure.availableMB, figure.requiredMB);
    record_.noteFill(validation.options.fillPercent, validation.percentFull);
    record_.noteHealth(validation.health);
}

const std::array<const char*, rkLogicRecordingCheck::kColumns>& rkLogicRecordingCheck::columnHeadings()
{
    static const std::array<const char*, kColumns> headings = {
        "Sr No",        "Drive",         "Frames Due",    "Written", "Dropped", "Lateness p99",
        "Max Lateness", "Longest Stall", "Playback Late", "Result",  "Reason"};
    return headings;
}

const std::array<int, rkLogicRecordingCheck::kColumns>& rkLogicRecordingCheck::columnWidths()
{
    static const std::array<int, kColumns> widths = {45, 50, 75, 75, 60, 85, 85, 85, 85, 60, 200};
    return widths;
}

rkListRow rkLogicRecordingCheck::cellsOf(const rkRecordingRun::Drive& drive)
{
    rkListRow cells{cell(std::to_string(drive.srNo)), cell(drive.drive), cell(std::to_string(drive.framesDue)),
                    cell(std::to_string(drive.framesWritten)), cell(std::to_string(drive.framesDropped)),
                    cell(milliseconds(drive.latenessP99Ms)), cell(milliseconds(drive.latenessMaxMs)),
                    cell(rkFormat("%.3f s", drive.longestStallMs / 1000.0)),
                    // Blank where no stream played: nothing was measured there.
                    cell(drive.playback.streams > 0 ? std::to_string(drive.playback.framesLate) : std::string()),
                    cell(drive.passed() ? "OK" : "Problem"), cell(reasonOf(drive))};
    rkListCell& result = cells[kResultColumn];
    if (!cells.back().text.empty()) result.toolTip = result.text + ": " + cells.back().text;
    return cells;
}

void rkLogicRecordingCheck::onInit()
{
    std::vector<rkListColumn> columns;
    for (int column = 0; column < kColumns; ++column) {
        const auto index = static_cast<std::size_t>(column);
        columns.push_back(
            {columnHeadings()[index], columnWidths()[index], column == kDriveColumn ? rkDriveColumnMaxWidth : 0});
    }
    view().setColumns(ids::kFrameList, columns);
    view().enable(ids::kSaveReport, false);
    // The three lines stay blank until the first tick.
    transferTexts();
}

void rkLogicRecordingCheck::onShown()
{
    if (started_) return;
    started_ = true;
    start();
}

void rkLogicRecordingCheck::start()
{
    run_.start();
    record_.noteStart();
    showRows(run_.sample());
    // The first frames are due a lead after the start: the check runs its whole length after them.
    view().startTimer(ids::kEndTimer, static_cast<int>(run_.settings().seconds * 1000 + rkRecordingRun::kLead.count()));
    view().startTimer(ids::kTickTimer, static_cast<int>(rkThroughputRun::kTickMs));
}

void rkLogicRecordingCheck::showRows(const std::vector<rkRecordingRun::Drive>& drives)
{
    std::vector<rkListRow> rows;
    for (const rkRecordingRun::Drive& drive : drives) rows.push_back(cellsOf(drive));
    view().setRows(ids::kFrameList, rows);
}

void rkLogicRecordingCheck::onTimer(int id)
{
    if (id == ids::kEndTimer) endOfTest();
    if (id == ids::kTickTimer) tick();
}

void rkLogicRecordingCheck::tick()
{
    view().killTimer(ids::kTickTimer);
    showRows(run_.sample());
    run_.showProgress();
    transferTexts();
    if (run_.isRunning()) view().startTimer(ids::kTickTimer, static_cast<int>(rkThroughputRun::kTickMs));
}

void rkLogicRecordingCheck::endOfTest()
{
    view().killTimer(ids::kEndTimer);
    finishCheck(false);
    view().ask(rkTestDialogSteps::completeNotice());
}

void rkLogicRecordingCheck::finishCheck(bool aborted)
{
    view().killTimer(ids::kEndTimer);
    view().killTimer(ids::kTickTimer);
    // When the stop came, not once the writers have ended.
    const auto secondsRun = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(run_.elapsedMs() / 1000, 0, std::int64_t{run_.settings().seconds}));
    run_.finish(aborted);
    // Figures of a drive that was swapped under its mount point are not that drive's.
    record_.noteChangedDrives(run_.failChangedDrives(rkPlatformThread::kStopTimeout));
    record_.finishRun(run_, aborted ? std::optional<std::uint32_t>(secondsRun) : std::nullopt);
    finished_ = true;
    view().enable(ids::kSaveReport, true);
    view().setText(rkIds::kCancel, "Close");
    showRows(run_.judged());
    transferTexts();
}

void rkLogicRecordingCheck::onCommand(int id)
{
    // The report is whole only once the check has ended; before that the command does nothing.
    if (id == ids::kSaveReport) {
        if (finished_)
            rkTestDialogSteps::saveReportPage(view(), ids::kSaved, rkRecordingReport::fileName(record_),
                                              [this] { return reportPage(); });
        return;
    }
    if (id == rkIds::kCancel && run_.isRunning()) {
        askToStop();
        return;
    }
    view().close(rkDialogResult::cancel);
}

void rkLogicRecordingCheck::onEnded()
{
    if (run_.isRunning()) finishCheck(true);
}

void rkLogicRecordingCheck::askToStop()
{
    const rkAnswer answer = view().ask(rkTestDialogSteps::stopQuestion());
    // The end timer may have finished the check while the question was open.
    if (answer == rkAnswer::yes && run_.isRunning()) finishCheck(true);
}

std::string rkLogicRecordingCheck::reportPage() const
{
    return rkRecordingReport::page(record_, run_.settings(), run_.judged());
}

void rkLogicRecordingCheck::transferTexts()
{
    view().setText(ids::kStatus, run_.statusText());
    view().setText(ids::kProgress, run_.progress());
    // A check that ran its whole length shows its result; one stopped part-way shows the run's
    // verdict, as its saved page does: not proven, whatever its frames so far.
    const bool complete = finished_ && record_.outcome().kind() == rkRunOutcome::Kind::complete;
    view().setText(ids::kResult,
                   finished_ && !complete ? rkRunVerdict::of(record_, run_.judged()).summary() : run_.resultText());
}
