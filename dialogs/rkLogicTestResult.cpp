#include "dialogs/rkLogicTestResult.h"

#include "dialogs/rkControlIds.h"
#include "dialogs/rkTestDialogSteps.h"
#include "common/rkUtilsFormat.h"
#include "reports/rkReportHtml.h"
#include "runs/rkRunVerdict.h"

namespace {

namespace ids = rkIds::testResult;

// What the table has no column for: the rate the drive kept up throughout, beside its average, and
// why a direction failed, beside its verdict.
void addDirectionDetails(rkListRow& cells, const rkThroughputRun::Direction& direction,
                         const rkThroughputRun::DirectionColumns& columns)
{
    if (!direction.measured) return;
    rkListCell& average = cells[static_cast<std::size_t>(columns.average)];
    rkListCell& result = cells[static_cast<std::size_t>(columns.result)];
    // A Problem row needs the figure most, even when the drive kept up nothing at all.
    if (direction.sustainedMBps > 0.0 || !direction.reason.empty())
        average.toolTip = average.text + "\nSustained: " + rkFormat("%.3f MB/s", direction.sustainedMBps);
    if (!direction.reason.empty()) result.toolTip = result.text + ": " + direction.reason;
}

}  // namespace

rkLogicTestResult::rkLogicTestResult(rkDialogView& view, const rkTestSettings& settings,
                                     const rkValidationFigures& validation)
    : rkLogicDialog(view), run_(settings), record_(settings.mode, settings.minutes, run_.durationMs() / 1000)
{
    // Validation has just left each drive as the timed phase finds it.
    record_.notePlan(settings.drives);
    for (const rkRunRecord::Validation& figure : validation.space)
        record_.addValidation(figure.drive, figure.availableMB, figure.requiredMB);
    for (const rkDriveConfig& config : settings.drives)
        if (config.isConfigured() && config.retentionDays() > 0)
            record_.noteRetention(config.driveNameText(), config.retentionDays());
    record_.noteFill(validation.options.fillPercent, validation.percentFull);
    record_.noteHealth(validation.health);
}

void rkLogicTestResult::onInit()
{
    std::vector<rkListColumn> columns;
    for (int column = 0; column < rkThroughputRun::kColumns; ++column) {
        const auto index = static_cast<std::size_t>(column);
        columns.push_back({rkThroughputRun::columnHeadings()[index], columnWidths()[index],
                           column == rkThroughputRun::kDriveColumn ? rkDriveColumnMaxWidth : 0});
    }
    view().setColumns(ids::kRateList, columns);
    view().enable(ids::kSaveReport, false);
    // The three lines stay blank until the first tick, the saved line until a report is saved.
    view().setText(ids::kSaved, "");
    transferTexts();
}

void rkLogicTestResult::onShown()
{
    if (started_) return;
    started_ = true;
    start();
}

void rkLogicTestResult::start()
{
    // Before the streams start, so the first table shows what their counters held; the first
    // tick replaces it.
    showRows(run_.sampleRows());
    run_.start();
    silent_.start(run_.startedAt());
    view().startTimer(ids::kEndTimer, static_cast<int>(run_.minutes() * 60000));
    view().startTimer(ids::kTickTimer, static_cast<int>(rkThroughputRun::kTickMs));
}

const std::array<int, rkThroughputRun::kColumns>& rkLogicTestResult::columnWidths()
{
    static const std::array<int, rkThroughputRun::kColumns> widths = {45, 50, 90, 90, 90, 90, 90, 90, 90, 90};
    return widths;
}

rkListRow rkLogicTestResult::cellsOf(const rkThroughputRun::Row& row)
{
    rkListRow cells;
    for (const std::string& text : row.columns) cells.push_back({text, text});
    addDirectionDetails(cells, row.write, rkThroughputRun::kWriteColumns);
    addDirectionDetails(cells, row.read, rkThroughputRun::kReadColumns);
    return cells;
}

void rkLogicTestResult::showRows(const std::vector<rkThroughputRun::Row>& rows)
{
    std::vector<rkListRow> shown;
    for (const rkThroughputRun::Row& row : rows) shown.push_back(cellsOf(row));
    view().setRows(ids::kRateList, shown);
}

void rkLogicTestResult::onTimer(int id)
{
    if (id == ids::kEndTimer) endOfTest();
    if (id == ids::kTickTimer) tick();
}

void rkLogicTestResult::tick()
{
    view().killTimer(ids::kTickTimer);
    const std::vector<rkThroughputRun::Row> rows = run_.sampleRows();
    record_.addSamples(rows);
    std::vector<rkListRow> shown;
    for (const rkThroughputRun::Row& row : rows) shown.push_back(cellsOf(row));
    silent_.mark(rows, shown, rkSilentDirections::Clock::now());
    view().setRows(ids::kRateList, shown);
    run_.showProgress();
    transferTexts();
    // Re-armed only after the tick's own work, so ticks drift against the end timer.
    if (run_.isRunning()) view().startTimer(ids::kTickTimer, static_cast<int>(rkThroughputRun::kTickMs));
}

void rkLogicTestResult::endOfTest()
{
    view().killTimer(ids::kEndTimer);
    finishTest(false);
    view().ask(rkTestDialogSteps::completeNotice());
}

void rkLogicTestResult::finishTest(bool aborted)
{
    view().killTimer(ids::kEndTimer);
    view().killTimer(ids::kTickTimer);
    run_.finishTest(aborted);
    // Figures of a drive that was swapped under its mount point are not that drive's.
    record_.noteChangedDrives(run_.failChangedDrives());
    record_.finishRun(run_);
    finished_ = true;
    view().enable(ids::kSaveReport, true);
    view().setText(rkIds::kCancel, "Close");
    // What the screen shows is what was judged: each drive's figures at its own stop, the same the
    // saved report holds, rather than the last tick's.
    showRows(run_.judgedRows());
    transferTexts();
}

void rkLogicTestResult::onCommand(int id)
{
    // The report is whole only once the test has ended; before that the command does nothing.
    if (id == ids::kSaveReport) {
        if (finished_) saveReport();
        return;
    }
    if (id == rkIds::kCancel && run_.isRunning()) {
        askToStop();
        return;
    }
    // A finished test closes at once; an accept key that reaches a running test (the dialog has no
    // OK button) stops its streams through onEnded.
    view().close(rkDialogResult::cancel);
}

void rkLogicTestResult::onEnded()
{
    if (run_.isRunning()) finishTest(true);
}

void rkLogicTestResult::askToStop()
{
    const rkAnswer answer = view().ask(rkTestDialogSteps::stopQuestion());
    // The end timer may have finished the test while the question was open.
    if (answer == rkAnswer::yes && run_.isRunning()) finishTest(true);
}

void rkLogicTestResult::saveReport()
{
    rkTestDialogSteps::saveReportPage(view(), ids::kSaved, rkReportHtml::fileName(record_),
                                      [this] { return rkReportHtml::page(record_); });
}

void rkLogicTestResult::transferTexts()
{
    view().setText(ids::kStatus, run_.statusText());
    view().setText(ids::kProgress, run_.progress());
    // A test that ran its whole length shows its result; one stopped part-way shows the run's
    // verdict, as its saved page does: not proven, whatever its averages so far.
    const bool complete = finished_ && record_.outcome().kind() == rkRunOutcome::Kind::complete;
    view().setText(ids::kResult, finished_ && !complete ? rkRunVerdict::of(record_).summary() : run_.resultText());
}
