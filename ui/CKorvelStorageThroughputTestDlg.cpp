/*
 * Connects the main window's logic to Qt. The logic calls back through the opener interface when
 * it wants a dialog, which is then built on the stack, run modally and destroyed on return. The
 * logic object is handed over with setLogic, and main_ stays behind as a plain pointer through
 * which plan() and the menu entry reach it.
 */
#include "ui/CKorvelStorageThroughputTestDlg.h"

#include <QAction>

#include "dialogs/rkLogicMainWindow.h"
#include "ui/CAboutDlg.h"
#include "ui/rkApplicationIcon.h"
#include "ui/rkDlgDriveConfig.h"
#include "ui/rkDlgRecordingCheck.h"
#include "ui/rkDlgTestResult.h"
#include "ui/rkDlgTestResultFileCopy.h"
#include "ui/rkDlgTestValidation.h"
#include "ui/rkKeyboardMenu.h"

CKorvelStorageThroughputTestDlg::CKorvelStorageThroughputTestDlg(QWidget* parent)
    : rkQtDialogView(rkDialogTables::mainWindow(), parent)
{
    setWindowIcon(rkApplicationIcon());
    setUpContextMenu();
    // The opener is a private base, so the cast has to be made here, inside the class; make_unique
    // could not convert the reference itself.
    auto logic = std::make_unique<rkLogicMainWindow>(*this, static_cast<rkDialogOpener&>(*this));
    // Taken before the move below, which leaves logic empty.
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
    // main_ is still null when this is connected; the lambda reads it only when the entry is
    // triggered, after the constructor has set it.
    connect(aboutAction_, &QAction::triggered, this, [this] { main_->onSystemCommand(kIdmAboutBox); });
    addAction(separator);
    addAction(aboutAction_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    rkAddKeyboardMenu(this);
}

bool CKorvelStorageThroughputTestDlg::runDriveConfig(rkDriveConfig* targetConfig, bool editMode)
{
    rkDlgDriveConfig dialog(targetConfig, this, editMode);
    // Any result other than Accepted comes back as false.
    return dialog.exec() == QDialog::Accepted;
}

bool CKorvelStorageThroughputTestDlg::runValidation(const rkTestSettings& settings, std::shared_ptr<rkDriveLocks> locks,
                                                    rkValidationFigures& figures)
{
    // The caller's figures are passed by address, and moving the locks leaves this function no
    // share in them.
    rkDlgTestValidation validation(settings, this, {}, std::move(locks), &figures);
    return validation.exec() == QDialog::Accepted;
}

void CKorvelStorageThroughputTestDlg::runTestResult(const rkTestSettings& settings, const rkValidationFigures& figures)
{
    rkDlgTestResult result(settings, this, figures);
    result.exec();
}

void CKorvelStorageThroughputTestDlg::runRecordingCheck(const rkTestSettings& settings,
                                                        const rkValidationFigures& figures)
{
    rkDlgRecordingCheck check(settings, this, figures);
    check.exec();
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
