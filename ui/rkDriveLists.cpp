/*
 * Fills a drop-down list with drive roots and reads the chosen one back, with the choice itself
 * left to helpers that work on plain strings.
 */
#include "ui/rkDriveLists.h"

#include <QComboBox>

#include "dialogs/rkDriveChoices.h"

bool fillDriveCombo(QComboBox* list, const std::function<bool(const std::string& root)>& offered)
{
    list->clear();
    for (const auto& root : rkOfferedDriveRoots(offered)) list->addItem(QString::fromStdString(root));
    if (list->count() > 0) list->setCurrentIndex(0);
    return true;
}

bool comboSelectionText(const QComboBox* list, QString* text)
{
    // The output is left alone here, whereas finding no choice below empties it.
    if (!list || !text) return false;
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(list->itemText(i).toStdString());
    const auto chosen = rkChosenItem(items, list->currentIndex());
    *text = chosen ? QString::fromStdString(*chosen) : QString();
    return chosen.has_value();
}
