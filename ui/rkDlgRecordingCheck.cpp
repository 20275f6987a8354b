#include "ui/rkDlgRecordingCheck.h"

#include <QAction>

#include "dialogs/rkLogicRecordingCheck.h"
#include "ui/rkKeyboardMenu.h"

const rkDialogTemplate& rkDlgRecordingCheck::dialogTemplate()
{
    return rkDialogTables::recordingCheck();
}

rkDlgRecordingCheck::rkDlgRecordingCheck(const rkTestSettings& settings, QWidget* parent,
                                         const rkValidationFigures& validation)
    : rkQtDialogView(dialogTemplate(), parent)
{
    // As in the throughput test's dialog, the report sits in the context menu (right click, the
    // menu key or Shift+F10), offered once there is a whole check to report.
    saveReportAction_ = new QAction(QString::fromUtf8(rkIds::testResult::kSaveReportText), this);
    saveReportAction_->setObjectName(QStringLiteral("saveReport"));
    saveReportAction_->setEnabled(false);
    connect(saveReportAction_, &QAction::triggered, this,
            [this] { check_->onCommand(rkIds::recordingCheck::kSaveReport); });
    addAction(saveReportAction_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    rkAddKeyboardMenu(this);
    auto logic = std::make_unique<rkLogicRecordingCheck>(*this, settings, validation);
    check_ = logic.get();
    setLogic(std::move(logic));
}

bool rkDlgRecordingCheck::isRunning() const
{
    return check_->isRunning();
}

void rkDlgRecordingCheck::enable(int id, bool enabled)
{
    if (id == rkIds::recordingCheck::kSaveReport)
        saveReportAction_->setEnabled(enabled);
    else
        rkQtDialogView::enable(id, enabled);
}
