#include "ui/rkDlgTestResult.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <array>

#include "engine/rkUtilsFormat.h"
#include "platform/rkPlatformWholeFile.h"
#include "runs/rkReportHtml.h"
#include "ui/rkFileDialog.h"
#include "ui/rkListColumns.h"
#include "ui/rkMessageBox.h"
#include "ui/rkStaticTexts.h"

namespace {

constexpr int kRateList = 1013;
constexpr int kAverageWriteColumn = 4;
constexpr int kWriteResultColumn = 5;
constexpr int kAverageReadColumn = 8;
constexpr int kReadResultColumn = 9;
// Status, progress and result lines, in that order.
constexpr std::array<int, 3> kTextControls = {1014, 1015, 1016};

const char* const kStopQuestion = "The test is not completed yet. This will end the test.\nDo you want to continue?";

}  // namespace

const rkDialogTemplate& rkDlgTestResult::dialogTemplate()
{
    using K = rkControlKind;
    static const rkDialogTemplate t{
        131,
        "Test Result",
        619,
        212,
        {
            {kIdCancel, K::pushButton, "Stop Test", 16, 183, 58, 14},
            {kRateList, K::listView, nullptr, 16, 26, 583, 94},
            {1014, K::staticText, "Status", 19, 133, 223, 8},
            {1015, K::staticText, "Progress", 19, 145, 236, 8},
            {1016, K::staticText, "Result", 19, 158, 236, 8},
        }};
    return t;
}

rkDlgTestResult::rkDlgTestResult(rkDriveConfig* configs, std::uint32_t configCount, std::uint32_t minutes,
                                 std::int32_t mode, QWidget* parent)
    : rkTemplateDialog(dialogTemplate(), parent),
      run_(configs, configCount, minutes, mode),
      record_(mode, minutes, run_.durationMs() / 1000)
{
    // Validation has just left each drive as the timed phase finds it.
    record_.notePlan(configs, configCount);
    // The button table is the product's; the report is an extra, so it sits in the context menu
    // (right click or the menu key), offered once there is a whole test to report.
    saveReportAction_ = new QAction(QStringLiteral("Save Report..."), this);
    saveReportAction_->setObjectName(QStringLiteral("saveReport"));
    saveReportAction_->setEnabled(false);
    connect(saveReportAction_, &QAction::triggered, this, &rkDlgTestResult::saveReport);
    addAction(saveReportAction_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setUpRateList();
    // The three lines stay blank until the first tick.
    transferTexts();
    // However the modal run ends (Esc, close box and button all ask first), no stream outlives it.
    connect(this, &QDialog::finished, this, [this] {
        if (run_.isRunning()) finishTest(true);
    });
}

QTreeWidget* rkDlgTestResult::rateList() const
{
    return control<QTreeWidget>(kRateList);
}

void rkDlgTestResult::showEvent(QShowEvent* event)
{
    rkTemplateDialog::showEvent(event);
    if (started_) return;
    started_ = true;
    start();
}

void rkDlgTestResult::setUpRateList()
{
    QTreeWidget* list = rateList();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    list->clear();
    QStringList headings;
    for (const char* heading : rkThroughputRun::columnHeadings()) headings << QString::fromUtf8(heading);
    rkSetUpColumns(list, headings, rkThroughputRun::columnWidths());
}

void rkDlgTestResult::start()
{
    // Before the streams start, so the first table shows what their counters held; the first
    // tick replaces it.
    refreshRows();
    run_.start();
    startProductTimer(kEndTimer, static_cast<int>(run_.minutes() * 60000));
    startProductTimer(kTickTimer, static_cast<int>(rkThroughputRun::kTickMs));
}

void rkDlgTestResult::refreshRows()
{
    showRows(run_.sampleRows());
}

void rkDlgTestResult::showRows(const std::vector<rkThroughputRun::Row>& rows)
{
    QTreeWidget* list = rateList();
    list->clear();
    for (const rkThroughputRun::Row& row : rows) {
        auto* item = new QTreeWidgetItem(list);
        for (int column = 0; column < rkThroughputRun::kColumns; ++column)
            rkSetCell(item, column, QString::fromStdString(row.columns[column]));
        showDirectionDetails(item, row.write, kAverageWriteColumn, kWriteResultColumn);
        showDirectionDetails(item, row.read, kAverageReadColumn, kReadResultColumn);
    }
    rkFitColumns(list, rkThroughputRun::columnWidths());
}

// What the table has no column for: the rate the drive kept up throughout, beside its average, and
// why a direction failed, beside its verdict.
void rkDlgTestResult::showDirectionDetails(QTreeWidgetItem* item, const rkThroughputRun::Direction& direction,
                                           int averageColumn, int resultColumn)
{
    if (!direction.measured) return;
    if (direction.sustainedMBps > 0.0)
        item->setToolTip(averageColumn, item->text(averageColumn) + QStringLiteral("\nSustained: ") +
                                            QString::fromStdString(rkFormat("%.3f MB/s", direction.sustainedMBps)));
    if (!direction.reason.empty())
        item->setToolTip(resultColumn, item->text(resultColumn) + QStringLiteral(": ") +
                                           QString::fromStdString(direction.reason));
}

void rkDlgTestResult::onTimer(int id)
{
    if (id == kEndTimer) endOfTest();
    if (id == kTickTimer) tick();
}

void rkDlgTestResult::tick()
{
    stopProductTimer(kTickTimer);
    const std::vector<rkThroughputRun::Row> rows = run_.sampleRows();
    record_.addSamples(rows);
    showRows(rows);
    run_.showProgress();
    transferTexts();
    // Re-armed only after the tick's own work, so ticks drift against the end timer.
    if (run_.isRunning()) startProductTimer(kTickTimer, static_cast<int>(rkThroughputRun::kTickMs));
}

void rkDlgTestResult::endOfTest()
{
    stopProductTimer(kEndTimer);
    finishTest(false);
    rkMessageBox(this, QStringLiteral("Test Complete"), QStringLiteral("Sucess"));
}

void rkDlgTestResult::finishTest(bool aborted)
{
    stopProductTimer(kEndTimer);
    stopProductTimer(kTickTimer);
    run_.finishTest(aborted);
    record_.finishRun(run_);
    saveReportAction_->setEnabled(true);
    control<QPushButton>(kIdCancel)->setText(QStringLiteral("Close"));
    // The rate list keeps the figures of the last tick.
    transferTexts();
}

void rkDlgTestResult::onCommand(int id)
{
    if (id == kIdCancel && run_.isRunning()) {
        askToStop();
        return;
    }
    // A finished test closes at once; an accept key that reaches a running test (the dialog has no
    // OK button) stops its streams through finished().
    endDialog(QDialog::Rejected);
}

void rkDlgTestResult::askToStop()
{
    const int answer = rkMessageBox(this, QString::fromUtf8(kStopQuestion), QStringLiteral("Confirmation"),
                                    rkMessageButtons::yesNo);
    // The end timer may have finished the test while the question was open.
    if (answer == rkAnswerYes && run_.isRunning()) finishTest(true);
}

void rkDlgTestResult::transferTexts()
{
    const std::array<std::string, 3> texts = {run_.statusText(), run_.progress(), run_.resultText()};
    rkTransferTexts(*this, kTextControls, texts);
}

void rkDlgTestResult::saveReport()
{
    const QString suggested = QDir::home().filePath(QString::fromStdString(rkReportHtml::fileName(record_)));
    const QString path = rkSaveFileName(this, QStringLiteral("Save Report"), suggested, QStringLiteral("Report page (*.html *.htm)"));
    if (path.isEmpty()) return;
    std::string error;
    if (!rkPlatformWholeFile::write(QFile::encodeName(path).toStdString(), rkReportHtml::page(record_), error))
        rkMessageBox(this, QStringLiteral("Unable to save the report to %1: %2").arg(path, QString::fromStdString(error)),
                     QStringLiteral("Save Report"), rkMessageButtons::ok, rkMessageIcon::warning);
}
