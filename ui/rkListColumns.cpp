#include "ui/rkListColumns.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

void rkSetUpColumns(QTreeWidget* list, const QStringList& headings, std::span<const int> tableWidths)
{
    list->setColumnCount(static_cast<int>(headings.size()));
    list->setHeaderLabels(headings);
    list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->setTextElideMode(Qt::ElideMiddle);
    for (std::size_t column = 0; column < tableWidths.size(); ++column)
        list->header()->resizeSection(static_cast<int>(column), tableWidths[column]);
    rkFitColumns(list, tableWidths);
}

void rkFitColumns(QTreeWidget* list, std::span<const int> tableWidths)
{
    QHeaderView* header = list->header();
    // The tree view keeps its override protected; the base's is public.
    const QAbstractItemView* view = list;
    for (std::size_t i = 0; i < tableWidths.size(); ++i) {
        const int column = static_cast<int>(i);
        // sizeHintForColumn is -1 for a list without rows.
        header->resizeSection(column, std::max({tableWidths[i], header->sectionSizeHint(column),
                                                view->sizeHintForColumn(column)}));
    }
}
