/*
 * Joins the About dialog's table to its logic, which also supplies the version text.
 */
#include "ui/CAboutDlg.h"

#include "dialogs/rkLogicAbout.h"

CAboutDlg::CAboutDlg(QWidget* parent) : rkQtDialogView(rkDialogTables::about(), parent)
{
    setLogic(std::make_unique<rkLogicAbout>(*this));
}

QString CAboutDlg::versionText()
{
    return QString::fromStdString(rkLogicAbout::versionText());
}
