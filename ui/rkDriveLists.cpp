#include "ui/rkDriveLists.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>

#include "platform/rkPlatformDrives.h"
#include "ui/rkMessageBox.h"

bool fillDriveCombo(QComboBox* list)
{
    list->clear();
    int widest = 0;
    const QFontMetrics metrics(list->font());
    for (const auto& drive : rkPlatformDrives::driveRoots()) {
        const QString root = QString::fromStdString(drive.root);
        list->addItem(root);
        widest = std::max(widest, metrics.horizontalAdvance(root));
    }
    // Mount points can be far longer than the list is wide; the open list shows them whole.
    list->view()->setMinimumWidth(widest + 2 * list->view()->frameWidth() + metrics.averageCharWidth() * 2);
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
