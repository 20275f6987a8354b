/*
 * Sets up a list view's columns and fits them to their contents. rkSetUpColumns ends by calling
 * rkFitColumns, which can be called again by itself once the rows have changed.
 */
#include "ui/rkListColumns.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

void rkSetUpColumns(QTreeWidget* list, std::span<const rkListColumn> columns)
{
    QStringList headings;
    for (const rkListColumn& column : columns) headings << QString::fromStdString(column.heading);
    // The sections must exist before resizeSection can give them a width.
    list->setColumnCount(static_cast<int>(headings.size()));
    list->setHeaderLabels(headings);
    list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->setTextElideMode(Qt::ElideMiddle);
    for (std::size_t column = 0; column < columns.size(); ++column)
        list->header()->resizeSection(static_cast<int>(column), columns[column].width);
    rkFitColumns(list, columns);
}

void rkFitColumns(QTreeWidget* list, std::span<const rkListColumn> columns)
{
    QHeaderView* header = list->header();
    // The tree view keeps its override protected; the base's is public.
    const QAbstractItemView* view = list;
    // Each width is worked out from the column's table entry and the present contents, not from
    // the current width, so a column can narrow again once its wide rows have gone. An empty span
    // changes nothing.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int column = static_cast<int>(i);
        // sizeHintForColumn is -1 for a list without rows.
        const int contents = std::max(header->sectionSizeHint(column), view->sizeHintForColumn(column));
        header->resizeSection(column, columns[i].fittedWidth(contents));
    }
}
