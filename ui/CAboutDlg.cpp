#include "ui/CAboutDlg.h"

#include <QLabel>

#include "engine/rkUtilsFormat.h"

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

constexpr const char* kMakerAddress = "https://korvel.example";

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : rkTemplateDialog(kAboutTemplate, parent)
{
    if (auto* attribution = control<QLabel>(kIdAttribution)) {
        attribution->setText(QStringLiteral("Powered By: ") + QString::fromUtf8(kMakerAddress));
        attribution->setVisible(true);
    }
    if (auto* version = control<QLabel>(kIdVersion)) version->setText(QStringLiteral("V") + versionText());
}

QString CAboutDlg::versionText()
{
    // Linux programs carry no version resource; the build stamps the project's version instead.
    return QString::fromStdString(rkFormat("%d.%d.%d.%d", KORVEL_VERSION_MAJOR, KORVEL_VERSION_MINOR,
                                           KORVEL_VERSION_PATCH, KORVEL_VERSION_TWEAK));
}
