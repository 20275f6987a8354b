#include "ui/rkDlgTestResult.h"

#include <QTreeWidget>

#include "dialogs/rkLogicTestResult.h"

namespace {

constexpr int kRateList = rkIds::testResult::kRateList;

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
    : rkTemplateDialog(dialogTemplate(), parent)
{
    setUpRateList();
    auto logic = std::make_unique<rkLogicTestResult>(*this, configs, configCount, minutes, mode);
    test_ = logic.get();
    setLogic(std::move(logic));
}

void rkDlgTestResult::setUpRateList()
{
    auto* list = control<QTreeWidget>(kRateList);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
}

bool rkDlgTestResult::isRunning() const
{
    return test_->isRunning();
}

void rkDlgTestResult::showRows(const std::vector<rkThroughputRun::Row>& rows)
{
    test_->showRows(rows);
}
