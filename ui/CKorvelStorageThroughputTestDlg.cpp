#include "ui/CKorvelStorageThroughputTestDlg.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QShortcut>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <array>
#include <utility>

#include "drives/rkStorageSpace.h"
#include "drives/rkTestMode.h"
#include "engine/rkUtilsFormat.h"
#include "ui/CAboutDlg.h"
#include "ui/rkApplicationIcon.h"
#include "ui/rkDataExchange.h"
#include "ui/rkDigitsOnly.h"
#include "ui/rkDlgDriveConfig.h"
#include "ui/rkDlgTestResult.h"
#include "ui/rkDlgTestResultFileCopy.h"
#include "ui/rkDlgTestValidation.h"
#include "ui/rkDriveLists.h"
#include "ui/rkListColumns.h"
#include "ui/rkMessageBox.h"

namespace {

using Dlg = CKorvelStorageThroughputTestDlg;

constexpr const char* kAboutMenuText = "&About...";

const rkDialogTemplate kMainTemplate{
    102,
    "Korvel Storage Throughput Test",
    443,
    361,
    {
        {-1, rkControlKind::groupBox, "Throughput Test", 16, 11, 410, 205},
        {Dlg::kIdAddDrive, rkControlKind::pushButton, "Add Drive", 27, 27, 64, 15},
        {Dlg::kIdRemoveDrive, rkControlKind::pushButton, "Remove Drive", 100, 27, 64, 15},
        {Dlg::kIdEditDrive, rkControlKind::pushButton, "Edit Drive", 173, 27, 64, 15},
        {Dlg::kIdConfigList, rkControlKind::listView, nullptr, 27, 50, 388, 88},
        {-1, rkControlKind::staticText, "Test Duration:", 33, 157, 67, 13},
        {Dlg::kIdDurationList, rkControlKind::dropDownList, nullptr, 111, 157, 115, 14},
        {-1, rkControlKind::staticText, "Test Mode:", 33, 174, 67, 13},
        {Dlg::kIdModeList, rkControlKind::dropDownList, nullptr, 111, 173, 115, 14},
        {Dlg::kIdStartThroughputTest, rkControlKind::pushButton, "Start Throughput Test", 31, 193, 106, 15},
        {-1, rkControlKind::groupBox, "File Copy Test", 16, 220, 410, 93},
        {-1, rkControlKind::staticText, "Source Drive:", 33, 236, 67, 13},
        {Dlg::kIdSourceList, rkControlKind::dropDownList, nullptr, 111, 236, 65, 14},
        {-1, rkControlKind::staticText, "Destination Drive:", 33, 252, 67, 13},
        {Dlg::kIdDestinationList, rkControlKind::dropDownList, nullptr, 111, 252, 65, 14},
        {-1, rkControlKind::staticText, "File Size:", 33, 269, 67, 13},
        {Dlg::kIdFileSize, rkControlKind::edit, nullptr, 111, 268, 65, 14},
        {-1, rkControlKind::staticText, "MB", 179, 269, 67, 13},
        {Dlg::kIdStartFileCopyTest, rkControlKind::pushButton, "Start File Copy Test", 31, 290, 106, 15},
        {Dlg::kIdDeleteAllTestData, rkControlKind::pushButton, "Delete All Test Data", 31, 330, 106, 15},
        {rkTemplateDialog::kIdCancel, rkControlKind::defaultPushButton, "Close", 386, 340, 50, 14},
    },
};

enum Column { columnSrNo, columnDrive, columnIgnored, columnExpectedWrite, columnExpectedRead, columnCount };

constexpr std::array<const char*, columnCount> kColumnHeadings{"Sr No", "Drive", "Ignored", "Expected Write",
                                                               "Expected Read"};
// The table's widths in pixels, where each column starts.
constexpr std::array<int, columnCount> kColumnWidths{45, 70, 70, 120, 120};

constexpr std::array<std::pair<const char*, std::uint32_t>, 6> kDurations{{
    {"1 Minute", 1},
    {"2 Minutes", 2},
    {"5 Minutes", 5},
    {"10 Minutes", 10},
    {"30 Minutes", 30},
    {"1 Hour", 60},
}};

constexpr const char* kWriteTest = "Data Write Test";
constexpr const char* kReadTest = "Data Read Test";

QString toQString(const std::string& value)
{
    return QString::fromStdString(value);
}

void showNotice(QWidget* owner, const char* message, const char* caption)
{
    rkMessageBox(owner, QString::fromUtf8(message), QString::fromUtf8(caption));
}

}  // namespace

CKorvelStorageThroughputTestDlg::CKorvelStorageThroughputTestDlg(QWidget* parent)
    : rkTemplateDialog(kMainTemplate, parent),
      plan_([this](const std::string& message, const std::string& caption) {
          rkMessageBox(this, toQString(message), toQString(caption));
      }),
      list_(control<QTreeWidget>(kIdConfigList)),
      durationList_(control<QComboBox>(kIdDurationList)),
      modeList_(control<QComboBox>(kIdModeList)),
      sourceList_(control<QComboBox>(kIdSourceList)),
      destinationList_(control<QComboBox>(kIdDestinationList)),
      fileSizeEdit_(control<QLineEdit>(kIdFileSize))
{
    plan_.resizeConfigs(rkTestPlan::kGrowth);
    setWindowIcon(rkApplicationIcon());
    rkMakeDigitsOnly(fileSizeEdit_);
    // Its command does nothing; the button stays in the layout, out of sight.
    control(kIdDeleteAllTestData)->hide();
    writeControls();

    // Qt offers no way into the title bar's window menu, so the "&About..." entry sits in the
    // window's own context menu: right click anywhere on the window, or the keyboard's menu key.
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    aboutAction_ = new QAction(QString::fromUtf8(kAboutMenuText), this);
    connect(aboutAction_, &QAction::triggered, this, [this] { onSystemCommand(kIdmAboutBox); });
    addAction(separator);
    addAction(aboutAction_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // The menu key reaches the menu through the window system; Shift+F10, its other key on a
    // Linux desktop, is not turned into a context menu request by Qt.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, &CKorvelStorageThroughputTestDlg::requestContextMenu);

    setUpConfigList();
    setUpChoiceLists();
}

void CKorvelStorageThroughputTestDlg::setUpConfigList()
{
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setAllColumnsShowFocus(true);
    // The selection stays as visible when the list loses the focus to a button.
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    list_->setPalette(palette);
    list_->clear();
    QStringList headings;
    for (const char* heading : kColumnHeadings) headings << QString::fromUtf8(heading);
    rkSetUpColumns(list_, headings, kColumnWidths);
}

void CKorvelStorageThroughputTestDlg::setUpChoiceLists()
{
    durationList_->clear();
    for (const auto& duration : kDurations) durationList_->addItem(QString::fromUtf8(duration.first));
    durationList_->setCurrentIndex(0);
    modeList_->clear();
    modeList_->addItem(QString::fromUtf8(kWriteTest));
    modeList_->addItem(QString::fromUtf8(kReadTest));
    modeList_->setCurrentIndex(0);

    fillDriveCombo(sourceList_);
    fillDriveCombo(destinationList_);
    // Source and destination differ by default whenever two drives exist.
    if (destinationList_->count() > 1) destinationList_->setCurrentIndex(1);
}

bool CKorvelStorageThroughputTestDlg::readControls()
{
    return rkDataExchange::get(fileSizeEdit_, fileSizeMB_, rkFileCopyWorker::kMinFileSizeMB,
                               rkFileCopyWorker::kMaxFileSizeMB, this);
}

void CKorvelStorageThroughputTestDlg::writeControls()
{
    rkDataExchange::put(fileSizeEdit_, fileSizeMB_);
}

void CKorvelStorageThroughputTestDlg::refreshConfigList()
{
    // A refused file size has shown its warning; the field then shows the stored value again.
    readControls();
    list_->clear();
    int row = 0;
    for (std::uint32_t i = 0; i < plan_.configCount(); ++i) {
        const rkDriveConfig& config = plan_.configs()[i];
        if (!config.configured) continue;
        auto* item = new QTreeWidgetItem(list_);
        rkSetCell(item, columnSrNo, toQString(rkFormat("%d", row + 1)));
        rkSetCell(item, columnDrive, toQString(config.driveNameText()));
        if (config.ignored == 1) {
            rkSetCell(item, columnIgnored, QStringLiteral("Yes"));
        } else {
            const QString expected =
                toQString(rkFormat("%.3f MB/s", rkStorageSpace::expectedThroughputMBps(config)));
            rkSetCell(item, columnIgnored, QStringLiteral("No"));
            rkSetCell(item, columnExpectedWrite, expected);
            rkSetCell(item, columnExpectedRead, expected);
        }
        ++row;
    }
    rkFitColumns(list_, kColumnWidths);
    if (plan_.configCount() > 0 && list_->topLevelItemCount() > 0) list_->topLevelItem(0)->setSelected(true);
    writeControls();
}

int CKorvelStorageThroughputTestDlg::firstSelectedRow() const
{
    for (int row = 0; row < list_->topLevelItemCount(); ++row)
        if (list_->topLevelItem(row)->isSelected()) return row;
    return -1;
}

// The plan slot of a row, found by the drive the row shows, as the list keeps no slot of its own.
std::optional<std::uint32_t> CKorvelStorageThroughputTestDlg::slotOfRow(int row) const
{
    return plan_.findSlotByDrive(list_->topLevelItem(row)->text(columnDrive).toStdString());
}

void CKorvelStorageThroughputTestDlg::onCommand(int id)
{
    switch (id) {
    case kIdAddDrive: addDriveConfig(); break;
    case kIdRemoveDrive: removeDriveConfig(); break;
    case kIdEditDrive: editDriveConfig(); break;
    case kIdStartThroughputTest: startThroughputTest(); break;
    case kIdStartFileCopyTest: startFileCopyTest(); break;
    case kIdCancel: confirmClose(); break;
    default: break;
    }
}

void CKorvelStorageThroughputTestDlg::requestContextMenu()
{
    // Asked of the control with the focus, as the menu key does: a control with a menu of its own
    // (the file size's edit) shows that one, every other passes the request on to the window.
    QWidget* target = focusWidget() ? focusWidget() : this;
    const QPoint position = target->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, position, target->mapToGlobal(position));
    QApplication::sendEvent(target, &request);
}

void CKorvelStorageThroughputTestDlg::onSystemCommand(int command)
{
    if ((command & ~0xF) == kIdmAboutBox) {
        CAboutDlg about(this);
        about.exec();
    }
}

void CKorvelStorageThroughputTestDlg::addDriveConfig()
{
    std::uint32_t slot = plan_.findFreeSlot();
    if (slot >= plan_.configCapacity()) {
        if (!plan_.resizeConfigs(plan_.configCapacity() + rkTestPlan::kGrowth)) {
            showNotice(this, "Unable to add drive configuration(1). Please try again", "Error");
            return;
        }
        slot = plan_.findFreeSlot();
        if (slot >= plan_.configCapacity()) {
            showNotice(this, "Unable to add drive configuration(2). Please try again", "Error");
            return;
        }
    }
    rkDriveConfig& config = plan_.configs()[slot];
    config.reset();
    rkDlgDriveConfig dialog(&config, this, false);
    if (dialog.exec() != QDialog::Accepted) return;
    if (!plan_.countStoredSlot(slot)) {
        showNotice(this, "Unable to add drive configuration(3). Please try again", "Error");
        return;
    }
    refreshConfigList();
}

void CKorvelStorageThroughputTestDlg::removeDriveConfig()
{
    const int row = firstSelectedRow();
    if (row < 0) {
        showNotice(this, "Please select drive configuration to delete", "Validation Error");
        return;
    }
    if (rkMessageBox(this, QStringLiteral("Do you want to remove the selected drive configuration?"),
                     QStringLiteral("Confirmation"), rkMessageButtons::yesNo) != rkAnswerYes)
        return;
    const auto slot = slotOfRow(row);
    if (!slot) {
        showNotice(this, "Unable to delete the drive configuration. Please try again", "Error");
        return;
    }
    plan_.removeSlot(*slot);
    refreshConfigList();
}

void CKorvelStorageThroughputTestDlg::editDriveConfig()
{
    const int row = firstSelectedRow();
    if (row < 0) {
        showNotice(this, "Please select drive configuration to edit", "Validation Error");
        return;
    }
    // Every row comes from a slot of the plan, so its drive is always found.
    const auto slot = slotOfRow(row);
    if (!slot) return;
    rkDlgDriveConfig dialog(&plan_.configs()[*slot], this, true);
    if (dialog.exec() == QDialog::Accepted) refreshConfigList();
}

void CKorvelStorageThroughputTestDlg::startThroughputTest()
{
    // A refused file size has shown its warning; it does not concern this test.
    readControls();
    if (plan_.configCount() == 0) {
        showNotice(this, "Please add at least 1 drive configuration to start the tests", "Validation Error");
        return;
    }
    QString duration;
    comboSelectionText(durationList_, &duration);
    std::uint32_t minutes = 1;
    for (const auto& [name, value] : kDurations)
        if (duration == QString::fromUtf8(name)) minutes = value;
    QString modeText;
    comboSelectionText(modeList_, &modeText);
    std::int32_t mode = rkTestModeWriteAndRead;
    if (modeText == QString::fromUtf8(kWriteTest)) mode = rkTestModeWrite;
    if (modeText == QString::fromUtf8(kReadTest)) mode = rkTestModeRead;

    // The drives stay held from validation to the end of the test: no other test may touch them.
    auto locks = std::make_shared<rkDriveLocks>();
    rkDlgTestValidation validation(plan_.configs(), plan_.configCount(), minutes, mode, this, {}, locks);
    if (validation.exec() != QDialog::Accepted) return;
    rkDlgTestResult result(plan_.configs(), plan_.configCount(), minutes, mode, this);
    result.exec();
}

void CKorvelStorageThroughputTestDlg::startFileCopyTest()
{
    if (!readControls()) return;
    QString source;
    QString destination;
    if (!comboSelectionText(sourceList_, &source) || !comboSelectionText(destinationList_, &destination)) {
        showNoDriveMessage(this);
        return;
    }
    rkDlgTestResultFileCopy copy(source, destination, fileSizeMB_, this);
    copy.exec();
}

void CKorvelStorageThroughputTestDlg::confirmClose()
{
    if (rkMessageBox(this, QStringLiteral("Do you want to close the application?"), QStringLiteral("Confirmation"),
                     rkMessageButtons::yesNo) == rkAnswerYes)
        endDialog(QDialog::Rejected);
}
