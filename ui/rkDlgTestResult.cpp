#include "ui/rkDlgTestResult.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include "dialogs/rkLogicTestResult.h"
#include "platform/rkPlatformWholeFile.h"
#include "runs/rkReportHtml.h"
#include "ui/rkFileDialog.h"
#include "ui/rkKeyboardMenu.h"
#include "ui/rkMessageBox.h"

const rkDialogTemplate& rkDlgTestResult::dialogTemplate()
{
    return rkDialogTables::testResult();
}

rkDlgTestResult::rkDlgTestResult(const rkTestSettings& settings, QWidget* parent, const rkValidationFigures& validation)
    : rkTemplateDialog(dialogTemplate(), parent)
{
    // The button table is the product's; the report is an extra, so it sits in the context menu
    // (right click, the menu key or Shift+F10), offered once there is a whole test to report.
    saveReportAction_ = new QAction(QString::fromUtf8(rkIds::testResult::kSaveReportText), this);
    saveReportAction_->setObjectName(QStringLiteral("saveReport"));
    saveReportAction_->setEnabled(false);
    connect(saveReportAction_, &QAction::triggered, this, &rkDlgTestResult::saveReport);
    addAction(saveReportAction_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    rkAddKeyboardMenu(this);
    auto logic = std::make_unique<rkLogicTestResult>(*this, settings, validation);
    test_ = logic.get();
    setLogic(std::move(logic));
}

bool rkDlgTestResult::isRunning() const
{
    return test_->isRunning();
}

const rkRunRecord& rkDlgTestResult::record() const
{
    return test_->record();
}

void rkDlgTestResult::enable(int id, bool enabled)
{
    if (id == rkIds::testResult::kSaveReport)
        saveReportAction_->setEnabled(enabled);
    else
        rkTemplateDialog::enable(id, enabled);
}

void rkDlgTestResult::saveReport()
{
    const rkRunRecord& shown = test_->record();
    const QString suggested = QDir::home().filePath(QString::fromStdString(rkReportHtml::fileName(shown)));
    const QString path = rkSaveFileName(this, QStringLiteral("Save Report"), suggested, QStringLiteral("Report page (*.html *.htm)"));
    if (path.isEmpty()) return;
    std::string error;
    if (!rkPlatformWholeFile::write(QFile::encodeName(path).toStdString(), rkReportHtml::page(shown), error))
        rkMessageBox(this, QStringLiteral("Unable to save the report to %1: %2").arg(path, QString::fromStdString(error)),
                     QStringLiteral("Save Report"), rkMessageButtons::ok, rkMessageIcon::warning);
}

void rkDlgTestResult::showRows(const std::vector<rkThroughputRun::Row>& rows)
{
    test_->showRows(rows);
}
