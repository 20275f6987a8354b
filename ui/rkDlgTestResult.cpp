#include "ui/rkDlgTestResult.h"

#include <QAction>

#include "dialogs/rkLogicTestResult.h"
#include "ui/rkKeyboardMenu.h"

const rkDialogTemplate& rkDlgTestResult::dialogTemplate()
{
    return rkDialogTables::testResult();
}

rkDlgTestResult::rkDlgTestResult(const rkTestSettings& settings, QWidget* parent, const rkValidationFigures& validation)
    : rkQtDialogView(dialogTemplate(), parent)
{
    // The dialog's table holds its one button only; the report sits in the context menu instead
    // (right click, the menu key or Shift+F10), offered once there is a whole test to report.
    saveReportAction_ = new QAction(QString::fromUtf8(rkIds::testResult::kSaveReportText), this);
    saveReportAction_->setObjectName(QStringLiteral("saveReport"));
    saveReportAction_->setEnabled(false);
    connect(saveReportAction_, &QAction::triggered, this, [this] { test_->onCommand(rkIds::testResult::kSaveReport); });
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
        rkQtDialogView::enable(id, enabled);
}

void rkDlgTestResult::showRows(const std::vector<rkThroughputRun::Row>& rows)
{
    test_->showRows(rows);
}
