#include "ui/CAboutDlg.h"

#include "dialogs/rkLogicAbout.h"

namespace {

const rkDialogTemplate kAboutTemplate{
    100,
    "About",
    262,
    110,
    {
        {-1, rkControlKind::icon, nullptr, 14, 14, 21, 20},
        {-1, rkControlKind::staticText, "Korvel Storage Throughput Test", 50, 14, 193, 8},
        {CAboutDlg::kIdVersion, rkControlKind::staticText, "", 50, 25, 193, 8},
        {-1, rkControlKind::staticText, "Copyright © Korvel", 50, 40, 114, 8},
        {CAboutDlg::kIdAttribution, rkControlKind::staticText, "", 50, 63, 193, 8},
        {rkTemplateDialog::kIdOk, rkControlKind::defaultPushButton, "OK", 205, 89, 50, 14},
    },
};

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : rkTemplateDialog(kAboutTemplate, parent)
{
    setLogic(std::make_unique<rkLogicAbout>(*this));
}

QString CAboutDlg::versionText()
{
    return QString::fromStdString(rkLogicAbout::versionText());
}
