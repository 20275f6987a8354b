#include "ui/rkDlgTestResult.h"

#include "dialogs/rkLogicTestResult.h"

const rkDialogTemplate& rkDlgTestResult::dialogTemplate()
{
    return rkDialogTables::testResult();
}

rkDlgTestResult::rkDlgTestResult(rkDriveConfig* configs, std::uint32_t configCount, std::uint32_t minutes,
                                 std::int32_t mode, QWidget* parent)
    : rkTemplateDialog(dialogTemplate(), parent)
{
    auto logic = std::make_unique<rkLogicTestResult>(*this, configs, configCount, minutes, mode);
    test_ = logic.get();
    setLogic(std::move(logic));
}

bool rkDlgTestResult::isRunning() const
{
    return test_->isRunning();
}

void rkDlgTestResult::showRows(const std::vector<rkThroughputRun::Row>& rows)
{
    test_->showRows(rows);
}
