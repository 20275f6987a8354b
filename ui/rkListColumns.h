#pragma once

#include <QString>
#include <QStringList>
#include <span>

class QTreeWidget;

// The columns of a dialog's list view. Their widths come from the dialog's table, drawn for a
// narrower font than a Linux desktop's: a column widens to fit its heading and its widest cell,
// so that no figure or drive is cut off, and never becomes narrower than its table width.

// Sets the headings and the table widths; a column the user narrows elides in the middle.
void rkSetUpColumns(QTreeWidget* list, const QStringList& headings, std::span<const int> tableWidths);
// Widens the columns to their contents after the rows have changed.
void rkFitColumns(QTreeWidget* list, std::span<const int> tableWidths);
