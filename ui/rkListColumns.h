#pragma once

#include <span>

#include "dialogs/rkDialogView.h"

class QTreeWidget;

// The columns of a dialog's list view. Their widths come from the dialog's table, drawn for a
// narrower font than a Linux desktop's: a column widens to fit its heading and its widest cell,
// so that no figure is cut off, up to its cap where it has one, and never becomes narrower than
// its table width.

// Sets the headings and the table widths; a cell wider than its column elides in the middle.
void rkSetUpColumns(QTreeWidget* list, std::span<const rkListColumn> columns);
// Widens the columns to their contents after the rows have changed.
void rkFitColumns(QTreeWidget* list, std::span<const rkListColumn> columns);
