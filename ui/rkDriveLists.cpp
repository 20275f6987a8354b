#include "ui/rkDriveLists.h"

#include <QComboBox>

#include "platform/rkPlatformDrives.h"
#include "ui/rkMessageBox.h"

bool fillDriveCombo(QComboBox* list, const std::function<bool(const std::string& root)>& offered)
{
    list->clear();
    for (const auto& drive : rkPlatformDrives::driveRoots())
        if (!offered || offered(drive.root)) list->addItem(QString::fromStdString(drive.root));
    if (list->count() > 0) list->setCurrentIndex(0);
    return true;
}

bool comboSelectionText(const QComboBox* list, QString* text)
{
    if (!list || !text) return false;
    if (list->count() == 0) {
        text->clear();
        return false;
    }
    const int selected = list->currentIndex();
    *text = list->itemText(selected < 0 ? 0 : selected);
    return true;
}

void showNoDriveMessage(QWidget* owner)
{
    rkMessageBox(owner,
                 QStringLiteral("No fixed or network drive is available. Connect or mount a drive and try again"),
                 QStringLiteral("Error"));
}
