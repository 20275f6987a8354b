#pragma once

#include <functional>
#include <string>

class QComboBox;
class QString;

// Drop-down lists that offer the roots of the drives a test may use.

// Fills the list with the roots of the fixed and network drives (those `offered` accepts, when
// given) and selects the first; always true.
bool fillDriveCombo(QComboBox* list, const std::function<bool(const std::string& root)>& offered = {});
// The selected item's text, or item 0's when nothing is selected. False when the list or the output
// is missing, or when the list is empty: a machine without any fixed or network drive leaves the
// command that asked without a drive to work on.
bool comboSelectionText(const QComboBox* list, QString* text);
