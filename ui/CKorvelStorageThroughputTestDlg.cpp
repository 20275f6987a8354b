#include "ui/CKorvelStorageThroughputTestDlg.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTreeWidget>

#include "dialogs/rkLogicMainWindow.h"
#include "ui/CAboutDlg.h"
#include "ui/rkApplicationIcon.h"
#include "ui/rkDigitsOnly.h"
#include "ui/rkDlgDriveConfig.h"
#include "ui/rkDlgTestResult.h"
#include "ui/rkDlgTestResultFileCopy.h"
#include "ui/rkDlgTestValidation.h"

namespace {

using Dlg = CKorvelStorageThroughputTestDlg;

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

}  // namespace

CKorvelStorageThroughputTestDlg::CKorvelStorageThroughputTestDlg(QWidget* parent) : rkTemplateDialog(kMainTemplate, parent)
{
    setWindowIcon(rkApplicationIcon());
    rkMakeDigitsOnly(control<QLineEdit>(kIdFileSize));
    setUpContextMenu();
    setUpConfigList();
    auto logic = std::make_unique<rkLogicMainWindow>(*this, static_cast<rkDialogOpener&>(*this));
    main_ = logic.get();
    setLogic(std::move(logic));
}

const rkTestPlan& CKorvelStorageThroughputTestDlg::plan() const
{
    return main_->plan();
}

void CKorvelStorageThroughputTestDlg::setUpContextMenu()
{
    // Qt offers no way into the title bar's window menu, so the "&About..." entry sits in the
    // window's own context menu: right click anywhere on the window, or the keyboard's menu key.
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    aboutAction_ = new QAction(QString::fromUtf8(rkIds::resource::kAboutMenuText), this);
    connect(aboutAction_, &QAction::triggered, this, [this] { main_->onSystemCommand(kIdmAboutBox); });
    addAction(separator);
    addAction(aboutAction_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // The menu key reaches the menu through the window system; Shift+F10, its other key on a
    // Linux desktop, is not turned into a context menu request by Qt.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, &CKorvelStorageThroughputTestDlg::requestContextMenu);
}

void CKorvelStorageThroughputTestDlg::setUpConfigList()
{
    auto* list = control<QTreeWidget>(kIdConfigList);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    // The selection stays as visible when the list loses the focus to a button.
    QPalette palette = list->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(palette);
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

bool CKorvelStorageThroughputTestDlg::runDriveConfig(rkDriveConfig* targetConfig, bool editMode)
{
    rkDlgDriveConfig dialog(targetConfig, this, editMode);
    return dialog.exec() == QDialog::Accepted;
}

bool CKorvelStorageThroughputTestDlg::runValidation(rkDriveConfig* configs, std::uint32_t configCount,
                                                    std::uint32_t minutes, std::int32_t mode,
                                                    std::shared_ptr<rkDriveLocks> locks)
{
    rkDlgTestValidation validation(configs, configCount, minutes, mode, this, {}, std::move(locks));
    return validation.exec() == QDialog::Accepted;
}

void CKorvelStorageThroughputTestDlg::runTestResult(rkDriveConfig* configs, std::uint32_t configCount,
                                                    std::uint32_t minutes, std::int32_t mode)
{
    rkDlgTestResult result(configs, configCount, minutes, mode, this);
    result.exec();
}

void CKorvelStorageThroughputTestDlg::runFileCopy(const std::string& sourceDrive, const std::string& destinationDrive,
                                                  std::uint32_t fileSizeMB)
{
    rkDlgTestResultFileCopy copy(QString::fromStdString(sourceDrive), QString::fromStdString(destinationDrive),
                                 fileSizeMB, this);
    copy.exec();
}

void CKorvelStorageThroughputTestDlg::runAbout()
{
    CAboutDlg about(this);
    about.exec();
}
